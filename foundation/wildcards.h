// Wildcard masks of file and folder names.
//
// Syntax: "*" any run of characters (also none), "?" exactly one character,
// "[abc]" one of the listed characters, "[a-z]" one of a range, "[!a-z]" any
// character but those; every other character stands for itself ("." too, so
// "readme.*" does not match "readme"). Letters match without regard to case,
// with Unicode case folding ("ÄRGER.TXT" matches "ärger.*"), and the whole
// name must match. Characters are code points of UTF-8 text; a name holding
// bytes that are not UTF-8 still matches where "*" covers them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/exceptions.h"

namespace sv {

// A mask that cannot be compiled: an unclosed or empty set, a reversed
// range, or a mask that is not UTF-8 text.
class EMaskError : public Exception {
 public:
  using Exception::Exception;
};

// One compiled mask. Compile once, match many names: the walk of a source
// folder tests every file name against the same few masks.
class TMask {
 public:
  // Compiles `mask`; raises EMaskError when it is malformed.
  explicit TMask(std::string_view mask);
  ~TMask();
  TMask(TMask&& other) noexcept;
  TMask& operator=(TMask&& other) noexcept;
  TMask(const TMask&) = delete;
  TMask& operator=(const TMask&) = delete;

  // True when the whole of `name` matches. Never raises; safe to call from
  // several threads at once.
  bool Matches(std::string_view name) const;
  const std::string& Text() const { return text_; }

 private:
  struct Compiled;
  std::string text_;
  std::unique_ptr<Compiled> compiled_;
};

// One-off test of `name` against `mask`; raises EMaskError for a malformed
// mask. Prefer TMask when the same mask is tested many times.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace sv
