// Entry point of SvMain. Everything it does lives in the svmain library.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "main/startup.h"
#ifdef SV_WITH_WINDOWS
#include "main/windows/window_front_end.h"
#endif

int main(int argc, char** argv) {
  try {
#ifdef SV_WITH_WINDOWS
    return sv::RunSvMainWithWindows(argc, argv);
#else
    return sv::RunSvMain(std::vector<std::string>(argv + 1, argv + argc));
#endif
  } catch (const std::exception& e) {
    // Whatever escaped the job: say what, and never end as a success.
    std::fprintf(stderr, "SvMain: %s\n", e.what());
    return 5;
  }
}
