// Entry point of SvMain. Everything it does lives in the svmain library.
#include <cstdio>

int main(int, char**) {
  std::fputs("SvMain: not built yet\n", stderr);
  return 6;
}
