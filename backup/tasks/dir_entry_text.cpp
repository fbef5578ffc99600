/*
 * Builds the line the source list shows for one folder. The path comes first, in volume form
 * unless volume checks are off. It is then either shortened step by step until Fits accepts it or
 * has its placeholders expanded. Next comes a bracketed summary of the date selection, the name
 * filter, attributes and size limits. A prefix for the sub-folder mode and a suffix for exclusions
 * or include mode go around it. A second line with file count and size can follow.
 */
#include "backup/tasks/dir_entry_text.h"

#include "foundation/date_time.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {

namespace {

// Code points of a UTF-8 text.
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first `n` code points of a UTF-8 text.
std::string FirstChars(std::string_view s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // This returns at the start of code point n+1; for "äbc" with n = 2 the cut is after byte 3,
      // giving "äb".
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

std::string DaysText(int32_t days) { return CountWithNoun(_("day"), _("days"), days, true); }

std::string PeriodPart(const TExtensionList& e) {
  const TTimePeriod& p = e.TmPeriod;
  const bool filter_on = e.FFilter && e.FFilter->Mode() != fmOff;
  // With a filter on, tmAll gives empty text, and the filter follows " [" without a leading ", ".
  if (!filter_on && p.Mode == tmAll) return _("all");
  std::string text;
  switch (p.Mode) {
    case tmNewer: text = Format(_("from %s"), {DateToStr(p.Dat1)}); break;
    case tmOlder: text = Format(_("to %s"), {DateToStr(p.Dat2)}); break;
    case tmSpan: text = Format(_("from %s to %s"), {DateToStr(p.Dat1), DateToStr(p.Dat2)}); break;
    case tmToday: text = Format(_("today from %s"), {FormatDateTime("hh:nn", p.DayTime)}); break;
    case tmLastDays: text = Format(_("not older than %s"), {DaysText(p.Days)}); break;
    case tmPrevDays: text = Format(_("older than %s"), {DaysText(p.Days)}); break;
    case tmUpdate: text = "U"; break;
    default: break;
  }
  // A time reference of creation adds "[C]"; both times adds "[B]".
  if (p.Mode != tmAll) {
    if (p.TmRef == trCreate) text += "[C]";
    else if (p.TmRef == trBoth) text += "[B]";
  }
  return text;
}

std::string AttributePart(const TExtensionList& e) {
  std::string a;
  const TAttributes& at = e.Attributes;
  // The bracket appears only when some attribute is not ignored; e.g. Archive included and Hidden
  // excluded give "[+a-h] ".
  if (at.Archive != amIgnore || at.ReadOnly != amIgnore || at.Hidden != amIgnore ||
      at.System != amIgnore) {
    a = "[";
    auto add = [&a](TAttrMode m, char letter) {
      if (m == amInclude) a += std::string("+") + letter;
      else if (m == amExclude) a += std::string("-") + letter;
    };
    add(at.Archive, 'a');
    add(at.ReadOnly, 'r');
    add(at.Hidden, 'h');
    add(at.System, 's');
    a += "] ";
  }
  const TSizeLimits& s = e.SizeLimits;
  if (s.Mode == szSmaller) a += "<" + FormatSizeText(s.MaxSize);
  else if (s.Mode == szLarger) a += ">" + FormatSizeText(s.MinSize);
  else if (s.Mode == szBetween) a += FormatSizeText(s.MinSize) + ".." + FormatSizeText(s.MaxSize);
  while (!a.empty() && a.back() == ' ') a.pop_back();
  return a;
}

}  // namespace

std::string DescribeSelection(const TExtensionList& Entry, bool ShortForm) {
  std::string s = " [" + PeriodPart(Entry);
  if (Entry.FFilter && Entry.FFilter->Mode() != fmOff) {
    if (s.size() > 2) s += ", ";
    std::string f = Entry.FFilter->Filter();
    // The short form cuts at 25 code points. The long form cuts at 75, and only for files mode;
    // otherwise 0 means no cut.
    const size_t limit = ShortForm ? 25 : (Entry.SubDirMode == sdmFiles ? 75 : 0);
    // Cut only what is longer than the limit (plus the room "..") takes.
    if (limit > 0 && CharCount(f) > limit + (ShortForm ? 2 : 0)) f = FirstChars(f, limit) + "..";
    if (Entry.FFilter->Regular()) f = "R:" + f;
    s += Format(Entry.FFilter->Mode() == fmInclude ? _("only %s") : _("all except %s"), {f});
  }
  const std::string a = AttributePart(Entry);
  if (!a.empty()) s += " " + a;
  s += "]";
  std::string prefix;
  if (Entry.SubDirMode == sdmFiles) prefix = " [F]";
  else if (Entry.SubDirMode == sdmPortable) prefix = " [P]";
  else if (!Entry.SubDirList.Empty())
    prefix = std::string(Entry.IncludeDirs ? " [+" : " [-") +
             std::to_string(Entry.SubDirList.Count()) + "]";
  else if (Entry.IncludeDirs) prefix = " [+0]";
  s = prefix + s;
  if (Entry.InclMode == buExclude) {
    // "[E]" appears only when exclusions exist; any mode other than buExclude gives "[I]".
    if (!Entry.Exclude.Empty()) s += " [E]";
  } else {
    s += " [I]";
  }
  return s;
}

std::string FilesTotalingText(int64_t Files, int64_t Bytes) {
  // Negative counts and byte totals are shown as 0.
  return FormatCountStr(_("No files"), _("1 file totaling %s"), _("%u files totaling %s"), true,
                        FormatSizeText(Bytes < 0 ? 0 : Bytes), Files < 0 ? 0 : Files);
}

std::string MakeDirItemText(const TExtensionList& Entry, bool NoVolCheck, bool Statistics,
                            const std::function<bool(const std::string&)>& Fits) {
  // The short summary is used exactly when a Fits test is given.
  const std::string summary = Entry.IsAvailable ? DescribeSelection(Entry, static_cast<bool>(Fits))
                                                : " (" + _("not available") + ")";
  std::string path = NoVolCheck ? Entry.VPath : MakeVolumePath(Entry.VPath, Entry.VName);
  if (Fits) {
    int len = static_cast<int>(CharCount(path));
    // The path loses two code points per try until the line fits or the path is down to 5.
    while (len > 5 && !Fits(path + summary)) {
      len -= 2;
      path = ShortenPath(path, len);
    }
  } else {
    path = ExpandPathPlaceholders(path);
  }
  std::string text = path + summary;
  // The statistics go on a second line, indented by three blanks.
  if (Statistics) text += "\r\n   " + FilesTotalingText(Entry.ICount, Entry.IBytes);
  return text;
}

}  // namespace sv
