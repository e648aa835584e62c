/*
 * Formats numbers and texts by a small printf-like subset, independent of the locale. kvFormat
 * walks the format once, copies plain characters, takes one argument for each directive, checks
 * that its type fits and pads the result; RealOf and RealText produce the real numbers through
 * std::to_chars. A bad directive or argument throws FormatError, so no partial text is returned.
 */
#include "gui/common/kvFormat.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace gui {

namespace {

// The number as std::to_chars writes it (locale-free), with the exponent as "E", its sign and
// at least three digits.
std::string RealText(double v, std::chars_format form, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // Room for the longest fixed text: the 309 digits before the point of the largest double, the
  // sign, the point and the decimals. kvFormat limits the precision to 1000.
  std::vector<char> buf(400 + precision);
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, form, precision);
  std::string s(buf.data(), r.ptr);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  // "1.5e+03" has two digits after the exponent's sign, so one zero is put in and the result is
  // "1.5E+003".
  const std::size_t digits = s.size() - (e + 2);
  std::string out(s, 0, e);
  out += 'E';
  out += s[e + 1];
  if (digits < 3) out.append(3 - digits, '0');
  out.append(s, e + 2, digits);
  return out;
}

double RealOf(const FormatArg& a, QChar directive) {
  if (const auto* d = std::get_if<double>(&a)) return *d;
  if (const auto* i = std::get_if<long long>(&a)) return static_cast<double>(*i);
  throw FormatError(std::string("a text for %") + char(directive.toLatin1()));
}

}  // namespace

QString kvFormat(const QString& format, std::initializer_list<FormatArg> args) {
  QString out;
  auto next = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (++i < format.size() && format[i] == '%') {
      out += '%';
      continue;
    }
    const bool left = i < format.size() && format[i] == '-';
    if (left) ++i;
    int width = 0, precision = -1;
    while (i < format.size() && format[i].isDigit()) width = width * 10 + format[i++].digitValue();
    if (i < format.size() && format[i] == '.') {
      precision = 0;
      while (++i < format.size() && format[i].isDigit())
        precision = precision * 10 + format[i].digitValue();
    }
    // A "%" at the end of the format, or one followed only by "-", width and precision, ends here.
    if (i >= format.size()) throw FormatError("an unfinished directive");
    if (width > 1000 || precision > 1000) throw FormatError("a width or precision above 1000");
    const QChar c = format[i].toLower();
    if (next == args.end()) throw FormatError("fewer arguments than directives");
    const FormatArg& a = *next++;
    QString field;
    if (c == 'd') {
      const auto* v = std::get_if<long long>(&a);
      if (!v) throw FormatError("an argument of %d that is not an integer");
      // The magnitude is taken in unsigned arithmetic because the lowest long long has no positive
      // counterpart. The sign goes on after the zeros, so %.3d of -5 gives -005.
      field = QString::number(*v < 0 ? -static_cast<unsigned long long>(*v)
                                     : static_cast<unsigned long long>(*v));
      if (precision > field.size()) field = QString(precision - field.size(), '0') + field;
      if (*v < 0) field.prepend('-');
    } else if (c == 's') {
      const auto* v = std::get_if<QString>(&a);
      if (!v) throw FormatError("an argument of %s that is not a text");
      field = precision >= 0 ? v->left(precision) : *v;
    } else if (c == 'f') {
      field = QString::fromStdString(
          RealText(RealOf(a, c), std::chars_format::fixed, precision < 0 ? 2 : precision));
    } else if (c == 'e') {
      // The directive counts significant digits and to_chars the digits after the point, hence
      // digits - 1 below: %.3e of 1500 gives 1.50E+003.
      const int digits = precision < 0 ? 15 : std::max(precision, 1);
      field =
          QString::fromStdString(RealText(RealOf(a, c), std::chars_format::scientific, digits - 1));
    } else if (c == 'g') {
      const int digits = precision < 0 ? 15 : std::max(precision, 1);
      field = QString::fromStdString(RealText(RealOf(a, c), std::chars_format::general, digits));
    } else {
      throw FormatError(std::string("the directive %") + char(format[i].toLatin1()));
    }
    if (field.size() < width) {
      const QString pad(width - field.size(), ' ');
      field = left ? field + pad : pad + field;
    }
    out += field;
  }
  return out;
}

}  // namespace gui
