// The Python module kernova._kernova: split, stem and summarize over the
// library's public interface. Options have the names, defaults and error
// words of `kernova summarize`. Every call holds references to its texts
// and views their bytes in place, so the interpreter lock is released
// while the library works.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "kernova/kernova.hpp"

namespace py = pybind11;
namespace api = kernova::api;

namespace {

// A file named in the texts could not be read: becomes OSError.
struct FileError {
  // The errno value taken when the file failed to open or read. raise_file_error puts it back into
  // errno so that Python chooses the matching OSError kind.
  int error_number;
  // The path as os.fsencode gave it, in bytes. raise_file_error turns it back into a str with
  // os.fsdecode.
  std::string name;
};

// ---------------------------------------------------------------------------
// Options, checked as the command line checks them.

// A value folded for comparing names of values, as the command line does:
// ASCII capitals made small, '-' and '_' dropped ("UTF-8" is "utf8").
std::string folded(std::string_view value) {
  std::string result;
  for (char c : value) {
    if (c == '-' || c == '_') continue;
    // Works byte by byte, and any byte outside A-Z is kept as it is, so non-ASCII names compare
    // exactly. Example: "ISO-8859_1" becomes "iso88591".
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return result;
}

// A value of an option chosen from a fixed list of names; an alias is
// accepted but not listed in the error.
template <typename Value>
struct Choice {
  std::string_view name;
  Value value;
  // An alias still matches in choose. It is left out of the known names in choose's error, and
  // because it is placed after its main name, name_of never returns it.
  bool alias = false;
};

// Both the wanted name and each choice are folded, so "Lines", "LINES" and "l-i-n-e-s" all pick
// wrap "lines". The first match in table order wins.
template <typename Value>
Value choose(std::span<const Choice<Value>> choices, const std::string& name, std::string_view what) {
  std::string known;
  const std::string wanted = folded(name);
  for (const Choice<Value>& choice : choices) {
    // The match test comes before the alias test, so an alias is found even though it is kept out
    // of `known`.
    if (folded(choice.name) == wanted) return choice.value;
    if (choice.alias) continue;
    if (!known.empty()) known += ", ";
    known += choice.name;
  }
  // Example: wrap="cols" gives "unknown wrap 'cols' (known: auto, lines, paragraphs)". The name is
  // quoted as given, not folded.
  throw py::value_error("unknown " + std::string(what) + " '" + name + "' (known: " + known + ")");
}

// Lets the fixed tables below be passed as they are: the array's size is deduced and the array is
// viewed as a span for the general overload.
template <typename Value, std::size_t N>
Value choose(const Choice<Value> (&choices)[N], const std::string& name, std::string_view what) {
  return choose(std::span<const Choice<Value>>(choices), name, what);
}

// The first name of `value` in `choices`: how results and to_dict() name it.
template <typename Value, std::size_t N>
std::string_view name_of(const Choice<Value> (&choices)[N], Value value) {
  // Scans in table order and returns the first entry with that value. So api::Encoding::kLatin1
  // comes out as "latin1", not as the alias "iso-8859-1" listed after it.
  for (const Choice<Value>& choice : choices) {
    if (choice.value == value) return choice.name;
  }
  // Reached only when the value is not in the table at all.
  return "?";
}

// "iso-8859-1" folds to "iso88591", so "ISO_8859-1" matches it. Being an alias, it stays out of
// the names listed in an error.
constexpr Choice<api::Encoding> kEncodings[] = {{"auto", api::Encoding::kAutomatic},
                                                {"latin1", api::Encoding::kLatin1},
                                                {"utf8", api::Encoding::kUtf8},
                                                {"utf16", api::Encoding::kUtf16},
                                                {"iso-8859-1", api::Encoding::kLatin1, true}};

// These names are also what wrap_name reports for each input in Summary.inputs and in to_dict.
constexpr Choice<api::Wrap> kWraps[] = {
    {"auto", api::Wrap::kAuto}, {"lines", api::Wrap::kLines}, {"paragraphs", api::Wrap::kParagraphs}};

// "best" is listed last. So name_of reports api::kBestMethod as "classic" or "centroid" whenever
// it equals one of them, and as "best" otherwise.
constexpr Choice<api::Method> kMethods[] = {
    {"classic", api::Method::kClassic}, {"centroid", api::Method::kCentroid}, {"best", api::kBestMethod}};

// "auto", then the languages by code and, as aliases, by English name.
const std::vector<Choice<api::Language>>& language_choices() {
  // Built by the lambda on the first call only, and C++ runs that initialisation once even if
  // threads race. Order matters: "auto" first, then every code, then the English names as aliases.
  // So language_code finds a code before a name, and an error lists only "auto" and the codes.
  static const std::vector<Choice<api::Language>> choices = [] {
    std::vector<Choice<api::Language>> result{{"auto", api::Language::kAutomatic}};
    for (const api::LanguageInfo& language : api::languages())
      result.push_back({language.code, language.language});
    for (const api::LanguageInfo& language : api::languages()) {
      result.push_back({language.name, language.language, true});
    }
    return result;
  }();
  return choices;
}

// The table is a vector, so it is wrapped in a span here rather than going through the array
// overload.
api::Language language_of(const std::string& code) {
  return choose(std::span<const Choice<api::Language>>(language_choices()), code, "language");
}

// Reverse lookup. It gives "auto" for api::Language::kAutomatic, because that entry comes first,
// and "?" for a value not in the table.
std::string_view language_code(api::Language language) {
  for (const Choice<api::Language>& choice : language_choices()) {
    if (choice.value == language) return choice.name;
  }
  return "?";
}

// `unwrap` is kept as the alias of wrap="paragraphs" it is on the command
// line.
api::ReadOptions read_options(const std::string& lang, const std::string& encoding, const std::string& wrap,
                              bool unwrap) {
  // Braced initialisers run in order, so the names are checked in this order: language, encoding,
  // wrap. A bad language is reported even when the encoding is also bad. The library's own unwrap
  // flag stays off; the request travels in `wrap` instead.
  api::ReadOptions options{.language = language_of(lang),
                           .encoding = choose(kEncodings, encoding, "encoding"),
                           .unwrap = false,
                           .wrap = choose(kWraps, wrap, "wrap")};
  // unwrap=True overrides any wrap value, even wrap="lines". That value must still be a valid
  // name, since it was checked above.
  if (unwrap) options.wrap = api::Wrap::kParagraphs;
  return options;
}

// Python's repr as a C++ string, used to quote a bad value in an error. For example, None gives
// "None" and the str x gives "'x'".
std::string repr_of(const py::handle& value) { return py::str(py::repr(value)); }

// keep=F: the exact fraction that F's decimal form writes, as --keep reads
// it; a float is taken in its shortest form (0.3 is 3/10).
api::Share share_of(const py::object& keep) {
  // A str is parsed as written. An int or float is parsed through its repr, which for a float is
  // Python's shortest round-tripping form. So 1e-05 contains 'e' and is refused, and a bool's repr
  // ("True") fails the digit check below.
  const std::string shown = py::isinstance<py::str>(keep) ? keep.cast<std::string>() : repr_of(keep);
  auto refuse = [&] {
    return py::value_error("keep: '" + shown + "' is not a decimal number above 0 and at most 1");
  };
  // Any type other than str, float and int is refused before parsing.
  if (!py::isinstance<py::str>(keep) && !py::isinstance<py::float_>(keep) &&
      !py::isinstance<py::int_>(keep)) {
    throw refuse();
  }
  // numerator over denominator holds the digits after the point (0.25 gives 25/100); whole holds
  // the digits before it.
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  std::uint64_t whole = 0;
  bool point = false;
  bool digits = false;
  for (char c : shown) {
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9' || (!point && whole > 1)) {
      throw refuse();
    } else if (!point) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      digits = true;
    } else if (denominator < 1'000'000'000'000'000'000ULL) {
      numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
      denominator *= 10;
      digits = true;
    } else if (c != '0') {
      throw refuse();
    }
  }
  // Refused here: no digit at all ("" or "."), an integer part above 1, 1 with a non-zero fraction
  // ("1.5"), and zero ("0", "0.000"). "1.0" passes because its fraction is zero.
  if (!digits || whole > 1 || (whole == 1 && numerator != 0) || (whole == 0 && numerator == 0))
    throw refuse();
  // Any form of one ("1", "1.", "1.000") becomes exactly 1/1. Other fractions are not reduced:
  // "0.50" gives 50/100.
  return whole == 1 ? api::Share{1, 1} : api::Share{numerator, denominator};
}

// An int (not a bool) that fits in a long long.
std::optional<long long> integer_of(const py::object& value) {
  // The bool test comes first because Python's bool is a subclass of int, so True would otherwise
  // be read as 1.
  if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) return std::nullopt;
  int overflow = 0;
  // This call sets `overflow` to +1 or -1 instead of raising when the int does not fit. A huge int
  // therefore becomes nullopt, and each caller reports it with its own message.
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0) return std::nullopt;
  return number;
}

// A count of 0 or more, or else the command line's error for `name`.
std::int64_t count_of(const py::object& value, const std::string& name, const std::string& unit) {
  // Refuses a bool, a float, anything else that is not an int, an int beyond long long, and a
  // negative int; 0 passes. Example: words=-3 gives "words: '-3' is not a number of words".
  const std::optional<long long> count = integer_of(value);
  if (!count || *count < 0) {
    throw py::value_error(name + ": '" + repr_of(value) + "' is not a number of " + unit);
  }
  return *count;
}

// At most one of the sizes, the first of a pair named first.
api::Length length_of(const py::object& rate, const py::object& keep, const py::object& words,
                      const py::object& sentences) {
  // The table's order decides the message. With keep and sentences both given, the error is "keep
  // and sentences cannot be used together". The loop throws at the second size it finds, so only
  // one pair is named.
  const std::pair<const char*, const py::object*> sizes[] = {
      {"rate", &rate}, {"keep", &keep}, {"words", &words}, {"sentences", &sentences}};
  const char* given = nullptr;
  for (const auto& [name, value] : sizes) {
    if (value->is_none()) continue;
    if (given != nullptr)
      throw py::value_error(std::string(given) + " and " + name + " cannot be used together");
    given = name;
  }
  // From here on at most one of the four is not None, so only one of the branches below can apply.
  if (!rate.is_none()) {
    // A bool is refused even though it is an int subclass. An int or a float is accepted, a
    // negative one included.
    if (py::isinstance<py::bool_>(rate) ||
        !(py::isinstance<py::float_>(rate) || py::isinstance<py::int_>(rate))) {
      throw py::value_error("rate: '" + repr_of(rate) + "' is not a number");
    }
    // A double beyond float's range would round to an infinity.
    const double value = rate.cast<double>();
    // Written as a negated <= so that NaN, for which every comparison is false, is refused
    // together with the infinities and with finite doubles above FLT_MAX.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
      throw py::value_error("rate: '" + repr_of(rate) + "' is not a finite number");
    }
    return api::Rate{static_cast<float>(value)};
  }
  if (!keep.is_none()) return share_of(keep);
  if (!words.is_none()) return api::MaxWords{count_of(words, "words", "words")};
  if (!sentences.is_none()) return api::MaxSentences{count_of(sentences, "sentences", "sentences")};
  // With no size given, a default-constructed Rate results; asked_size reports it under "rate".
  return api::Rate{};
}

unsigned jobs_of(const py::object& jobs) {
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
  if (jobs.is_none()) return std::max(1u, std::thread::hardware_concurrency());
  const std::optional<long long> count = integer_of(jobs);
  // jobs must be an int from 1 to 4096. A bool, a float, 0 or a negative number is refused with
  // the same message.
  if (!count || *count < 1 || *count > 4096) {
    throw py::value_error("jobs: '" + repr_of(jobs) + "' is not a number of jobs (1 or more)");
  }
  return static_cast<unsigned>(*count);
}

// ---------------------------------------------------------------------------
// Texts: str, bytes or a path, viewed or read without copying where the
// interpreter allows.

struct Text {
  // For a str sent as UTF-8 this is the str itself, whose cached UTF-8 buffer `bytes` points into.
  // For latin1 or utf16 it is a new bytes object, and for bytes it is the bytes object. For a path
  // it stays empty.
  py::object owner;        // keeps the viewed bytes alive
  std::string_view bytes;  // the text, unless it is a file to read
  // The path as os.fsencode bytes. When it is set, view() returns `loaded` and `bytes` is not
  // used.
  std::optional<std::string> path;
  py::object name = py::none();  // a file's name as a str, else None
  std::string loaded;            // the file's bytes, once read
  // For a path the view is empty until load_files has filled `loaded`.
  std::string_view view() const { return path ? std::string_view(loaded) : bytes; }
};

// Any object with an __fspath__ attribute counts as a path, for example a pathlib.Path.
bool is_path(const py::handle& item) { return PyObject_HasAttrString(item.ptr(), "__fspath__") == 1; }

bool is_text(const py::handle& item) {
  return py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item) || is_path(item);
}

// A str goes to the library in the encoding asked for: UTF-8 for auto
// and utf8, ISO 8859-1 for latin1 (a character above U+00FF is then an
// error), UTF-16 with its byte-order mark for utf16. Bytes are read in
// `encoding`; a path names a file to read.
Text text_of(const py::handle& item, api::Encoding encoding) {
  Text text;
  // str is tested first. Neither str nor bytes has __fspath__, so each item falls into exactly one
  // branch.
  if (py::isinstance<py::str>(item)) {
    if (encoding == api::Encoding::kLatin1 || encoding == api::Encoding::kUtf16) {
      // Both converters return a new reference, or NULL with an exception set. The steal makes
      // `owner` own the result. A NULL leaves `owner` empty, and the next line raises the pending
      // encode error, for example for "€" with latin1.
      text.owner = py::reinterpret_steal<py::object>(encoding == api::Encoding::kLatin1
                                                         ? PyUnicode_AsLatin1String(item.ptr())
                                                         : PyUnicode_AsUTF16String(item.ptr()));
      if (!text.owner) throw py::error_already_set();
      text.bytes = std::string_view(PyBytes_AS_STRING(text.owner.ptr()), PyBytes_GET_SIZE(text.owner.ptr()));
    } else {
      Py_ssize_t size = 0;
      // CPython keeps this UTF-8 buffer inside the str object, so holding the str in `owner` keeps
      // the view valid. The call fails, with an exception set, for a str that holds lone
      // surrogates.
      const char* data = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
      if (data == nullptr) throw py::error_already_set();
      text.owner = py::reinterpret_borrow<py::object>(item);
      text.bytes = std::string_view(data, static_cast<std::size_t>(size));
    }
  } else if (py::isinstance<py::bytes>(item)) {
    text.owner = py::reinterpret_borrow<py::object>(item);
    text.bytes = std::string_view(PyBytes_AS_STRING(item.ptr()), PyBytes_GET_SIZE(item.ptr()));
  } else if (is_path(item)) {
    // fsdecode gives the str name reported in inputs and to_dict; fsencode gives the bytes later
    // passed to fopen. Both need the lock, which is held here.
    text.name = py::module_::import("os").attr("fsdecode")(item);
    py::object name = py::module_::import("os").attr("fsencode")(item);
    text.path = name.cast<std::string>();
  } else {
    // Example: summarize(42) raises "a text is str, bytes or a path, not int".
    throw py::type_error("a text is str, bytes or a path, not " +
                         std::string(py::str(py::type::handle_of(item).attr("__name__"))));
  }
  return text;
}

// The texts of one summary: one text, or a list or tuple of them.
std::vector<Text> texts_of(const py::handle& texts, api::Encoding encoding) {
  std::vector<Text> result;
  // is_text is checked first because a str is itself iterable and would otherwise be taken apart
  // character by character.
  if (is_text(texts)) {
    result.push_back(text_of(texts, encoding));
    return result;
  }
  // Any iterable works here, not only a list or tuple. Each item must itself be a text, since
  // text_of raises TypeError otherwise, and that includes a nested list.
  for (const py::handle item : py::iter(texts)) result.push_back(text_of(item, encoding));
  return result;
}

// Reads the files among `texts`; called without the interpreter lock.
void load_files(std::vector<Text>& texts) {
  // Runs with the lock released, so it touches no Python object. It reports failure by throwing
  // FileError, a plain struct, which the caller turns into OSError once the lock is back. Texts
  // given as str or bytes are skipped. A failure stops at that file; files loaded before it keep
  // their bytes.
  for (Text& text : texts) {
    if (!text.path) continue;
    std::FILE* file = std::fopen(text.path->c_str(), "rb");
    if (file == nullptr) throw FileError{errno, *text.path};
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.loaded.append(buffer, got);
    // errno is read before fclose, which could change it. EIO is used when a read error left errno
    // at 0.
    const int error_number = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error_number != 0) throw FileError{error_number, *text.path};
  }
}

[[noreturn]] void raise_file_error(const FileError& error) {
  // Runs with the lock held. The name goes back through fsdecode, so OSError.filename is a str,
  // the same form open() would show.
  py::object name = py::module_::import("os").attr("fsdecode")(py::bytes(error.name));
  // PyErr_SetFromErrnoWithFilenameObject reads errno, so errno is set just before the call.
  // OSError then picks its subclass from the value, for example FileNotFoundError for ENOENT.
  errno = error.error_number;
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
  // The Python error is now pending, and error_already_set carries it through pybind11 to the
  // caller.
  throw py::error_already_set();
}

// The library's error, naming the text at fault as `where`[index], or as
// `where` alone when it is the only text.
[[noreturn]] void raise_library_error(const api::Error& error, const std::string& where, bool one_text) {
  // An error that names no input gets the library's message alone.
  if (!error.input()) throw py::value_error(error.what());
  // Example: in summarize_many, item 3 given as a list and failing in its second text reads
  // "texts[3][1]: ...". The same item given as a single text reads "texts[3]: ...". summarize
  // passes one_text=false, so its messages read "texts[i]: ...".
  const std::string index = one_text ? "" : "[" + std::to_string(*error.input()) + "]";
  throw py::value_error(where + index + ": " + error.what());
}

// ---------------------------------------------------------------------------
// Results.

py::str decoded(std::string_view bytes, bool utf8) {
  // UTF-8 is decoded strictly and raises UnicodeDecodeError, a ValueError, on a bad sequence. ISO
  // 8859-1 maps each byte to one code point, so its content cannot fail. Either new reference is
  // stolen into the returned str.
  PyObject* text = utf8
                       ? PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict")
                       : PyUnicode_DecodeLatin1(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), nullptr);
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// A score as the JSON output writes it: the shortest decimal that reads
// back as the same single-precision number, read as a Python float.
double shown_score(float value) {
  // Infinities and NaN have no shortest decimal to pass through, so they are widened as they are;
  // json_number later turns them into None.
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[64];
  // to_chars without a format writes the shortest string that reads back as the same float. For
  // example, 0.1f, whose exact value is 0.100000001490116..., is written as "0.1", and from_chars
  // then yields the double 0.1 rather than the float's exact value.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shown = 0;
  std::from_chars(buffer, written.ptr, shown);
  return shown;
}

// A number as JSON holds it: null when not finite.
py::object json_number(double value) {
  // Keeps to_dict's result fit for JSON, which has no NaN or infinity.
  return std::isfinite(value) ? py::object(py::float_(value)) : py::object(py::none());
}

// A Python-side copy of one sentence result with its text already decoded, built by
// Summary::sentences and exposed read-only.
struct Sentence {
  py::str text;
  // The position among all sentences of all texts, unlike offset, which counts within its own
  // text.
  std::size_t index = 0;
  std::size_t input = 0;
  std::int64_t words = 0;
  // The value shown_score gives, not the float's exact value.
  double score = 0;
  bool selected = false;
  bool gist = false;
  // offset and length count bytes of the text as handed to the library.
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The options a summary was asked for, as to_dict() reports them; shared
// by the summaries of one call and touched only under the interpreter lock.
struct Asked {
  std::string language;  // as asked: "auto" or a code
  std::string encoding;
  std::string wrap;
  std::string method;  // "classic" or "centroid"
  // The size: "rate", "keep", "words" or "sentences" and its value as
  // JSON gives it.
  std::string size;
  // A float (or None when not finite) for rate and keep; an int for words and sentences.
  py::object size_value = py::none();
  // A bytes query is kept as shown_query decoded it.
  py::object query = py::none();  // str, or None
  bool condense = false;
  bool average = false;

  py::dict to_dict() const {
    py::dict options;
    // All four size keys are always present. Only the one named by `size` carries a value; the
    // others are None.
    for (const char* name : {"rate", "keep", "words", "sentences"}) {
      options[name] = size == name ? size_value : py::none();
    }
    options["query"] = query;
    options["condense"] = condense;
    options["average"] = average;
    options["language"] = language;
    options["encoding"] = encoding;
    options["wrap"] = wrap;
    // A Python call gives str: Unicode, as the command line's UTF-8 output.
    options["output_encoding"] = "utf8";
    return options;
  }

  py::tuple state() const {
    // Nine items. The order here must stay in step with the positions that from_state reads.
    return py::make_tuple(language, encoding, wrap, method, size, size_value, query, condense, average);
  }
  static std::shared_ptr<const Asked> from_state(const py::tuple& state) {
    if (state.size() != 9) throw py::value_error("not the state of a kernova.Summary");
    // Aggregate initialisation fills the fields in declaration order, so state[0] to state[8] must
    // be language, encoding, wrap, method, size, size_value, query, condense and average.
    return std::make_shared<const Asked>(Asked{state[0].cast<std::string>(), state[1].cast<std::string>(),
                                               state[2].cast<std::string>(), state[3].cast<std::string>(),
                                               state[4].cast<std::string>(), state[5], state[6],
                                               state[7].cast<bool>(), state[8].cast<bool>()});
  }
};

// Name an input's encoding and wrap in inputs() and to_dict(). An alias never comes out of these.
std::string_view encoding_name(api::Encoding encoding) { return name_of(kEncodings, encoding); }
std::string_view wrap_name(api::Wrap wrap) { return name_of(kWraps, wrap); }

// Wraps one library result together with the options asked for and one name per text. Every
// Summary from one summarize_many call shares the same Asked.
class Summary {
 public:
  Summary(api::Summary summary, std::shared_ptr<const Asked> asked, std::vector<py::object> names)
      : summary_(std::move(summary)), asked_(std::move(asked)), names_(std::move(names)) {}

  // Any encoding other than kUtf8 is treated as ISO 8859-1 when decoding texts and stems, and is
  // named "latin1".
  bool utf8() const { return summary_.encoding == api::Encoding::kUtf8; }
  std::string encoding() const { return utf8() ? "utf8" : "latin1"; }
  std::string language() const { return std::string(language_code(summary_.language)); }
  // Goes through shown_score, so it agrees with the JSON output. A non-finite value stays a float
  // here and becomes None only in to_dict.
  double threshold() const { return shown_score(summary_.threshold); }
  std::int64_t size_text() const { return summary_.size_text; }
  std::int64_t size_extract() const { return summary_.size_extract; }
  py::object gist() const {
    return summary_.gist_sentence ? py::object(py::int_(*summary_.gist_sentence)) : py::object(py::none());
  }
  // Taken from the options asked for, not from the result. With method="best" it is whatever
  // name_of gave for api::kBestMethod.
  std::string method() const { return asked_->method; }

  // Counts only selected sentences and is computed afresh on each call. size_extract, by contrast,
  // is the ceiling.
  std::int64_t extract_words() const {
    std::int64_t words = 0;
    for (const api::SentenceResult& sentence : summary_.sentences) {
      if (sentence.selected) words += sentence.words;
    }
    return words;
  }

  py::list gist_stems() const {
    py::list stems;
    for (const std::string& stem : summary_.gist_stems) stems.append(decoded(stem, utf8()));
    return stems;
  }

  // How each text was read, with its file's name (None for a str or bytes).
  py::list inputs() const {
    py::list inputs;
    for (std::size_t i = 0; i < summary_.inputs.size(); ++i) {
      const api::InputInfo& input = summary_.inputs[i];
      // A name is taken only where names_ has an entry; past its end, None is used.
      inputs.append(py::dict(py::arg("name") = i < names_.size() ? names_[i] : py::none(),
                             py::arg("encoding") = encoding_name(input.encoding),
                             py::arg("wrap") = wrap_name(input.wrap),
                             py::arg("bom") = input.byte_order_mark));
    }
    return inputs;
  }

  // Made on first use: a caller that wants only the extract pays for no
  // sentence objects.
  py::list sentences() {
    // sentences_ caches the list. Later calls return the same list object, so a change a caller
    // makes to it also shows in later calls and in to_dict.
    if (!sentences_) {
      py::list list(summary_.sentences.size());
      for (std::size_t i = 0; i < summary_.sentences.size(); ++i) {
        const api::SentenceResult& s = summary_.sentences[i];
        // i becomes Sentence.index. Each text is decoded once here, in the summary's encoding.
        list[i] = py::cast(Sentence{decoded(s.text, utf8()), i, s.input, s.words, shown_score(s.score),
                                    s.selected, s.gist, s.offset, s.length});
      }
      sentences_ = std::move(list);
    }
    return *sentences_;
  }

  // api::extract builds the extract bytes from summary_ on every call; nothing is cached.
  py::str extract() const { return decoded(api::extract(summary_), utf8()); }

  py::dict to_dict() {
    py::list rows;
    // Goes through sentences(), so it fills the cache too, and reads each row from the cached
    // Sentence objects. The dict's text and score therefore match the attributes exactly.
    for (const py::handle item : sentences()) {
      const Sentence& s = item.cast<const Sentence&>();
      rows.append(py::dict(
          py::arg("index") = s.index, py::arg("input") = s.input, py::arg("offset") = s.offset,
          py::arg("length") = s.length, py::arg("words") = s.words, py::arg("score") = json_number(s.score),
          py::arg("selected") = s.selected, py::arg("gist") = s.gist, py::arg("text") = s.text));
    }
    // The keys follow the JSON output of `kernova summarize`. "encoding" names how the summary's
    // texts were decoded, while options.output_encoding is fixed at "utf8".
    return py::dict(py::arg("version") = KERNOVA_VERSION, py::arg("method") = method(),
                    py::arg("language") = language(), py::arg("options") = asked_->to_dict(),
                    py::arg("inputs") = inputs(), py::arg("encoding") = encoding(),
                    py::arg("threshold") = json_number(threshold()), py::arg("size_text") = size_text(),
                    py::arg("size_extract") = size_extract(), py::arg("extract_words") = extract_words(),
                    py::arg("gist_stems") = gist_stems(), py::arg("sentences") = rows);
  }

  std::string repr() const {
    std::size_t selected = 0;
    // Counted from the library's result, not from the cached sentence list.
    for (const api::SentenceResult& sentence : summary_.sentences) selected += sentence.selected ? 1 : 0;
    return "<kernova.Summary: " + std::to_string(selected) + " of " +
           std::to_string(summary_.sentences.size()) + " sentences, " + std::to_string(extract_words()) +
           " words>";
  }

  // Pickling, so that a summary can travel between processes (Dask's
  // workers and client): the library's fields with the scores' exact
  // single-precision values, the texts as bytes, the options asked for and
  // the files' names.
  py::tuple state() const {
    py::list sentences;
    for (const api::SentenceResult& s : summary_.sentences) {
      // Each sentence text travels undecoded, as bytes. The score is widened from float to double,
      // which is exact, so from_state narrows it back to the same float.
      sentences.append(py::make_tuple(py::bytes(std::string(s.text)), s.input, s.words,
                                      static_cast<double>(s.score), s.selected, s.gist, s.offset, s.length));
    }
    py::list stems;
    for (const std::string& stem : summary_.gist_stems) stems.append(py::bytes(stem));
    py::list inputs;
    for (const api::InputInfo& input : summary_.inputs) {
      // Enums travel as their underlying ints and are cast back in from_state; the same holds for
      // the language below.
      inputs.append(py::make_tuple(static_cast<int>(input.encoding), static_cast<int>(input.wrap),
                                   input.byte_order_mark));
    }
    py::list names;
    for (const py::object& name : names_) names.append(name);
    // Eleven items in a fixed order, which from_state reads by position.
    return py::make_tuple(utf8(), static_cast<double>(summary_.threshold), summary_.size_text,
                          summary_.size_extract, gist(), stems, sentences,
                          static_cast<int>(summary_.language), inputs, names, asked_->state());
  }

  static Summary from_state(const py::tuple& state) {
    // Undoes state(). Each item is cast back to its C++ type, and a cast that fails raises from
    // pybind11.
    if (state.size() != 11) throw py::value_error("not the state of a kernova.Summary");
    api::Summary summary;
    summary.encoding = state[0].cast<bool>() ? api::Encoding::kUtf8 : api::Encoding::kLatin1;
    summary.threshold = static_cast<float>(state[1].cast<double>());
    summary.size_text = state[2].cast<std::int64_t>();
    summary.size_extract = state[3].cast<std::int64_t>();
    // None stands for no gist sentence; gist() maps the empty optional back to None.
    if (!state[4].is_none()) summary.gist_sentence = state[4].cast<std::size_t>();
    for (const py::handle stem : state[5]) summary.gist_stems.push_back(stem.cast<std::string>());
    // The sentence texts are owned by this shared vector, which the summary keeps in `storage`.
    // Each SentenceResult's text only refers to one of these strings.
    auto texts = std::make_shared<std::vector<std::string>>();
    for (const py::handle item : state[6]) {
      const py::tuple row = item.cast<py::tuple>();
      texts->push_back(row[0].cast<std::string>());
      // text is left empty here. push_back can reallocate `texts` and move its strings, and a
      // short string moves its characters with it, so a reference taken now could point at freed
      // memory.
      summary.sentences.push_back(api::SentenceResult{.text = {},
                                                      .input = row[1].cast<std::size_t>(),
                                                      .words = row[2].cast<std::int64_t>(),
                                                      .score = static_cast<float>(row[3].cast<double>()),
                                                      .selected = row[4].cast<bool>(),
                                                      .gist = row[5].cast<bool>(),
                                                      .offset = row[6].cast<std::size_t>(),
                                                      .length = row[7].cast<std::size_t>()});
    }
    // The vector is complete: its strings no longer move.
    for (std::size_t i = 0; i < texts->size(); ++i) summary.sentences[i].text = (*texts)[i];
    // Moving the shared_ptr moves neither the vector nor its strings, so the texts set above stay
    // valid for as long as the summary lives.
    summary.storage = std::move(texts);
    summary.language = static_cast<api::Language>(state[7].cast<int>());
    for (const py::handle item : state[8]) {
      const py::tuple input = item.cast<py::tuple>();
      summary.inputs.push_back(api::InputInfo{.encoding = static_cast<api::Encoding>(input[0].cast<int>()),
                                              .wrap = static_cast<api::Wrap>(input[1].cast<int>()),
                                              .byte_order_mark = input[2].cast<bool>()});
    }
    std::vector<py::object> names;
    // Each borrowed item becomes an owned py::object, so the names outlive the state tuple.
    for (const py::handle name : state[9]) names.push_back(py::reinterpret_borrow<py::object>(name));
    // Item 10 is the nested tuple of Asked::state.
    return Summary(std::move(summary), Asked::from_state(state[10].cast<py::tuple>()), std::move(names));
  }

 private:
  api::Summary summary_;
  std::shared_ptr<const Asked> asked_;
  // One entry per text, None for a text given as str or bytes.
  std::vector<py::object> names_;
  // Empty until sentences() first runs.
  std::optional<py::list> sentences_;
};

// ---------------------------------------------------------------------------
// The calls.

// The query as to_dict() shows it: a str as it is, bytes as the command
// line shows them (UTF-8 when valid, else ISO 8859-1).
py::object shown_query(const py::object& query) {
  // A str is returned unchanged.
  if (!py::isinstance<py::bytes>(query)) return query;
  const std::string_view bytes(PyBytes_AS_STRING(query.ptr()), PyBytes_GET_SIZE(query.ptr()));
  PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict");
  // Invalid UTF-8 leaves a UnicodeDecodeError pending. It is cleared before falling back to ISO
  // 8859-1, which accepts any bytes.
  if (text == nullptr) {
    PyErr_Clear();
    return decoded(bytes, false);
  }
  return py::reinterpret_steal<py::object>(text);
}

// The size as the JSON output's options give it (without one: rate 0).
std::pair<std::string, py::object> asked_size(const api::Length& length) {
  // Each number is shown as the shortest decimal of a single-precision value, the way the JSON
  // output prints it.
  if (const auto* rate = std::get_if<api::Rate>(&length))
    return {"rate", json_number(shown_score(rate->value))};
  if (const auto* share = std::get_if<api::Share>(&length)) {
    // A share becomes its decimal value and then a float, so keep="0.3" shows as 0.3 rather than
    // as a fraction.
    const double value = static_cast<double>(share->numerator) / static_cast<double>(share->denominator);
    return {"keep", json_number(shown_score(static_cast<float>(value)))};
  }
  if (const auto* words = std::get_if<api::MaxWords>(&length)) return {"words", py::int_(words->words)};
  // The one alternative left after the three above.
  return {"sentences", py::int_(std::get<api::MaxSentences>(length).sentences)};
}

struct SummarizeRequest {
  api::SummaryOptions options;
  std::shared_ptr<const Asked> asked;

  // Checks every option once, with the lock held. It keeps both what the library receives and what
  // to_dict() reports, and summarize and summarize_many each build one per call.
  SummarizeRequest(const std::string& lang, const py::object& rate, const py::object& keep,
                   const py::object& words, const py::object& sentences, const py::object& query,
                   bool condense, bool average, const std::string& method, const std::string& encoding,
                   const std::string& wrap, bool unwrap) {
    // Checked first, so a bad method is reported before any other option.
    options.method = choose(kMethods, method, "method");
    // condense or average with the centroid method is refused. If api::kBestMethod equals
    // api::Method::kCentroid, method="best" is refused the same way.
    if (options.method == api::Method::kCentroid && (condense || average)) {
      throw py::value_error("condense and average belong to the classic method");
    }
    options.read = read_options(lang, encoding, wrap, unwrap);
    options.length = length_of(rate, keep, words, sentences);
    if (!query.is_none()) {
      if (!py::isinstance<py::str>(query) && !py::isinstance<py::bytes>(query)) {
        throw py::type_error("query: a text is str or bytes");
      }
      // A query is typed, not read from a file: UTF-16 does not apply.
      const api::Encoding typed =
          options.read.encoding == api::Encoding::kUtf16 ? api::Encoding::kAutomatic : options.read.encoding;
      // The bytes are copied into a std::string because the Text is a temporary: with latin1 its
      // owner is a new bytes object that is freed at the end of this statement. A str query
      // holding a character above U+00FF raises here when latin1 is asked for.
      options.query = std::string(text_of(query, typed).bytes);
    }
    options.condense = condense;
    options.average = average;
    // Built from the checked values, so the reported options use canonical names. For example,
    // encoding="ISO-8859-1" shows as "latin1", and lang shows as "auto" or a code.
    auto [size, size_value] = asked_size(options.length);
    asked = std::make_shared<const Asked>(
        Asked{std::string(language_code(options.read.language)),
              std::string(encoding_name(options.read.encoding)), std::string(wrap_name(options.read.wrap)),
              std::string(name_of(kMethods, options.method)), std::move(size), std::move(size_value),
              query.is_none() ? py::object(py::none()) : shown_query(query), condense, average});
  }
};

// One summary, without the interpreter lock; throws FileError, api::Error
// or std::bad_alloc.
api::Summary summarize_texts(std::vector<Text>& texts, const api::SummaryOptions& options) {
  // Runs with the lock released. `texts` must live until summarize returns, because the views
  // point into the owners' buffers and into the `loaded` strings.
  load_files(texts);
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  // Views are taken only after every file is loaded, since appending to `loaded` may move its
  // bytes.
  for (const Text& text : texts) views.push_back(text.view());
  return api::summarize(views, options);
}

std::vector<py::object> names_of(const std::vector<Text>& texts) {
  std::vector<py::object> names;
  names.reserve(texts.size());
  // Copying a py::object adds a reference, so the caller must hold the lock.
  for (const Text& text : texts) names.push_back(text.name);
  return names;
}

Summary summarize(const py::object& texts, const std::string& lang, const py::object& rate,
                  const py::object& keep, const py::object& words, const py::object& sentences,
                  const py::object& query, bool condense, bool average, const std::string& method,
                  const std::string& encoding, const std::string& wrap, bool unwrap) {
  // All checking and encoding of str texts happen before the lock is released, because they create
  // Python objects.
  const SummarizeRequest request(lang, rate, keep, words, sentences, query, condense, average, method,
                                 encoding, wrap, unwrap);
  std::vector<Text> items = texts_of(texts, request.options.read.encoding);
  std::optional<api::Summary> summary;
  try {
    // The release object lives inside the try block, so its destructor takes the lock back before
    // any catch handler runs; the handlers build Python errors and need it. std::bad_alloc is not
    // caught here and reaches pybind11, which raises MemoryError.
    py::gil_scoped_release release;
    summary = summarize_texts(items, request.options);
  } catch (const FileError& error) {
    raise_file_error(error);
  } catch (const api::Error& error) {
    raise_library_error(error, "texts", false);
  }
  // Every catch handler above is [[noreturn]], so reaching this line means `summary` was filled.
  return Summary(std::move(*summary), request.asked, names_of(items));
}

py::list summarize_many(const py::object& batch, const py::object& jobs, const std::string& lang,
                        const py::object& rate, const py::object& keep, const py::object& words,
                        const py::object& sentences, const py::object& query, bool condense, bool average,
                        const std::string& method, const std::string& encoding, const std::string& wrap,
                        bool unwrap) {
  const SummarizeRequest request(lang, rate, keep, words, sentences, query, condense, average, method,
                                 encoding, wrap, unwrap);
  // Checked before the texts are converted, so a bad jobs value is reported even for a batch of
  // bad texts.
  const unsigned threads = jobs_of(jobs);
  std::vector<std::vector<Text>> items;
  std::vector<bool> one_text;
  // Every item is converted with the lock held, so a bad item raises TypeError before any summary
  // is made. one_text records whether the item was a single text, for naming it in an error.
  for (const py::handle item : py::iter(batch)) {
    items.push_back(texts_of(item, request.options.read.encoding));
    one_text.push_back(is_text(item));
  }

  // One slot per item. Each index is taken by a single thread, which alone writes that index's
  // slots, so these vectors need no lock.
  std::vector<std::optional<api::Summary>> summaries(items.size());
  std::vector<std::exception_ptr> failures(items.size());
  {
    py::gil_scoped_release release;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      // next++ is an atomic fetch-and-add, so each index goes to exactly one thread, and a thread
      // stops once the counter passes the end. Items are handed out one at a time, so a slow item
      // does not hold up the rest.
      for (std::size_t i = next++; i < items.size(); i = next++) {
        try {
          // An exception cannot cross threads, and cannot become a Python error without the lock,
          // so each one is stored as an exception_ptr for its item.
          summaries[i] = summarize_texts(items[i], request.options);
        } catch (...) {
          failures[i] = std::current_exception();
        }
      }
    };
    std::vector<std::thread> workers;
    // The calling thread is one of the workers, so only count - 1 threads are started. jobs=4 with
    // 10 items starts 3; an empty batch or a single item starts none.
    const std::size_t count = std::min<std::size_t>(threads, items.size());
    try {
      // If a thread cannot be created the loop stops there. The threads already running and the
      // calling thread then share every item through the counter.
      for (std::size_t t = 1; t < count; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the ones started share the work.
    }
    work();
    // Every thread is joined before the block ends, so the lock is retaken only once all items are
    // done and no thread still reads `items`.
    for (std::thread& worker : workers) worker.join();
  }
  // The first failure in the batch's order is raised.
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Index order, not the order in which failures happened, so a batch reports the same item
    // whichever thread ran first. All other summaries are dropped. A std::bad_alloc is rethrown
    // untouched and becomes MemoryError.
    if (!failures[i]) continue;
    try {
      std::rethrow_exception(failures[i]);
    } catch (const FileError& error) {
      raise_file_error(error);
    } catch (const api::Error& error) {
      raise_library_error(error, "texts[" + std::to_string(i) + "]", one_text[i]);
    }
  }
  // With no failure, every slot holds a summary, and each Summary shares request.asked.
  py::list result(summaries.size());
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    result[i] = py::cast(Summary(std::move(*summaries[i]), request.asked, names_of(items[i])));
  }
  return result;
}

py::object split(const py::object& text, const std::string& lang, const std::string& encoding,
                 const std::string& wrap, bool unwrap) {
  // The options are checked in the same order as in summarize.
  const api::ReadOptions options = read_options(lang, encoding, wrap, unwrap);
  std::vector<Text> items;
  items.push_back(text_of(text, options.encoding));
  api::Sentences sentences;
  try {
    // The lock is released only while the file is read and split; as in summarize, the catch
    // handlers run with it held again.
    py::gil_scoped_release release;
    load_files(items);
    sentences = api::split(items.front().view(), options);
  } catch (const FileError& error) {
    raise_file_error(error);
  } catch (const api::Error& error) {
    // There is only one text, so the message names no index.
    throw py::value_error(error.what());
  }
  // The result's type follows the argument. Bytes in gives bytes out, in the library's output
  // encoding; a str or a path gives str.
  const bool as_bytes = py::isinstance<py::bytes>(text);
  const bool utf8 = sentences.encoding == api::Encoding::kUtf8;
  py::list result;
  for (const std::string& sentence : sentences.sentences) {
    if (as_bytes) {
      result.append(py::bytes(sentence));
    } else {
      result.append(decoded(sentence, utf8));
    }
  }
  return result;
}

// Stems each of `lines` as `kernova stem` stems a line of its input; with
// lang="auto", in the language of all of them together, as `kernova stem`
// takes its input's. Throws api::Error.
std::vector<std::string> stem_lines(const std::vector<Text>& lines, api::Language language,
                                    api::Encoding encoding) {
  std::vector<std::string_view> views;
  views.reserve(lines.size());
  for (const Text& line : lines) views.push_back(line.view());
  // Detection looks at all the lines together, so a list of words gets one language for all of
  // them.
  if (language == api::Language::kAutomatic) language = api::detect_language(views, encoding);
  std::vector<std::string> stems(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    try {
      // Each line's stems go into stems[i]. On failure the error is rethrown carrying i, so stem()
      // can name words[i].
      api::stem_words(views[i], language, encoding, stems[i]);
    } catch (const api::Error& error) {
      throw api::Error(error.what(), i);
    }
  }
  return stems;
}

py::object stem(const py::object& words, const std::string& lang, const std::string& encoding_name) {
  // Checked before the words, so a bad lang or encoding is reported ahead of a bad word.
  const api::Language language = language_of(lang);
  const api::Encoding encoding = choose(kEncodings, encoding_name, "encoding");
  // A lone str or bytes is one line; anything else is iterated. A path is neither str nor bytes,
  // so add raises TypeError for it.
  const bool one = py::isinstance<py::str>(words) || py::isinstance<py::bytes>(words);
  std::vector<Text> lines;
  std::vector<bool> as_bytes;
  auto add = [&](const py::handle& line) {
    if (!py::isinstance<py::str>(line) && !py::isinstance<py::bytes>(line)) {
      throw py::type_error("a word is str or bytes, not " +
                           std::string(py::str(py::type::handle_of(line).attr("__name__"))));
    }
    lines.push_back(text_of(line, encoding));
    // Recorded per line because a list may mix str and bytes, and each result keeps the type of
    // its own item.
    as_bytes.push_back(py::isinstance<py::bytes>(line));
  };
  if (one) {
    add(words);
  } else {
    for (const py::handle line : py::iter(words)) add(line);
  }
  std::vector<std::string> stems;
  try {
    py::gil_scoped_release release;
    stems = stem_lines(lines, language, encoding);
  } catch (const api::Error& error) {
    // A single word, or an error without an index, gives the bare message. In a list the index is
    // added, for example "words[2]: ...".
    if (!error.input() || one) throw py::value_error(error.what());
    throw py::value_error("words[" + std::to_string(*error.input()) + "]: " + error.what());
  }
  // A str was handed over as UTF-8 (or ISO 8859-1 with encoding="latin1"),
  // and its stems come back in the same form.
  const bool utf8 = encoding != api::Encoding::kLatin1;
  py::list result(stems.size());
  for (std::size_t i = 0; i < stems.size(); ++i) {
    result[i] = as_bytes[i] ? py::object(py::bytes(stems[i])) : py::object(decoded(stems[i], utf8));
  }
  // A single argument gives a single result, not a list of one.
  if (one) return result[0];
  return result;
}

// Defines `name`, whose arguments `leading` are followed by the options of
// a summary, keyword-only, with the command line's defaults.
template <typename Function, typename... Leading>
void def_summarizing(py::module_& m, const char* name, Function function, const char* doc,
                     Leading... leading) {
  // The argument order must match the parameters of `function`: the leading arguments first, then
  // lang through unwrap. A None size means "not given" to length_of.
  m.def(name, function, doc, leading..., py::arg("lang") = "auto", py::arg("rate") = py::none(),
        py::arg("keep") = py::none(), py::arg("words") = py::none(), py::arg("sentences") = py::none(),
        py::arg("query") = py::none(), py::arg("condense") = false, py::arg("average") = false,
        py::arg("method") = "classic", py::arg("encoding") = "auto", py::arg("wrap") = "auto",
        py::arg("unwrap") = false);
}

}  // namespace

PYBIND11_MODULE(_kernova, m) {
  m.doc() = "Extractive summaries of English and Portuguese plain text.";
  // Each docstring opens with the signature in Python's words.
  py::options options;
  // py::options is scoped: while `options` lives, which is the rest of this function, generated
  // signatures are left out of docstrings, since each docstring writes its own.
  options.disable_function_signatures();

  // No constructor is exposed; Sentence objects come only from Summary.sentences.
  py::class_<Sentence>(m, "Sentence", "One sentence of a summary's texts, in order.")
      .def_readonly("text", &Sentence::text, "The sentence (condensed with condense=True).")
      .def_readonly("index", &Sentence::index, "Its place among all the sentences, from 0.")
      .def_readonly("input", &Sentence::input, "The index of the text it comes from.")
      .def_readonly("offset", &Sentence::offset,
                    "Where its source starts in its text, in bytes of the text as given (a str: as\n"
                    "encoded for the library, UTF-8 unless encoding says otherwise).")
      .def_readonly("length", &Sentence::length,
                    "Its source's length in bytes: text[offset:offset + length] is the sentence as\n"
                    "it stands in its text (before condensing, with its line ends if unwrapped).")
      .def_readonly("words", &Sentence::words, "Its number of words.")
      .def_readonly("score", &Sentence::score, "Its score, as the JSON output writes it.")
      .def_readonly("selected", &Sentence::selected, "Whether it is part of the extract.")
      .def_readonly("gist", &Sentence::gist, "Whether it is the gist sentence (always selected).")
      .def("__repr__", [](const Sentence& s) {
        // Example: <kernova.Sentence 4 selected gist: 'A sentence.'>.
        return "<kernova.Sentence " + std::to_string(s.index) + (s.selected ? " selected" : "") +
               (s.gist ? " gist" : "") + ": " + std::string(py::str(py::repr(s.text))) + ">";
      });

  // No constructor is exposed; a Summary comes from summarize, summarize_many or unpickling.
  py::class_<Summary>(m, "Summary",
                      "A summary: every sentence of the texts with its score and marks.\n\n"
                      "str() gives the extract, each selected sentence followed by a line end.")
      .def_property_readonly("encoding", &Summary::encoding,
                             "'utf8' when a text was read as UTF-8 or UTF-16, else 'latin1'.")
      .def_property_readonly("language", &Summary::language,
                             "The language used for all the texts ('en', 'pt'), chosen from them with\n"
                             "lang='auto'.")
      .def_property_readonly("method", &Summary::method, "The method used: 'classic' or 'centroid'.")
      .def_property_readonly("inputs", &Summary::inputs,
                             "How each text was read: a dict per text with its file's name (None for a\n"
                             "str or bytes), its encoding ('latin1', 'utf8', 'utf16'), its wrap as applied\n"
                             "('lines', 'paragraphs') and whether it began with a byte-order mark (bom).")
      .def_property_readonly("sentences", &Summary::sentences, "Every sentence of every text, in order.")
      .def_property_readonly("threshold", &Summary::threshold, "The average score.")
      .def_property_readonly("size_text", &Summary::size_text, "Words of all the texts.")
      .def_property_readonly("size_extract", &Summary::size_extract, "The most words the extract may hold.")
      .def_property_readonly("extract_words", &Summary::extract_words, "Words of the selected sentences.")
      .def_property_readonly("gist", &Summary::gist, "Index of the gist sentence; None without sentences.")
      .def_property_readonly("gist_stems", &Summary::gist_stems,
                             "Stems of the gist sentence's words that are not stopwords, each once.")
      .def_property_readonly("extract", &Summary::extract, "The extract, as str() gives it.")
      .def("to_dict", &Summary::to_dict,
           "The fields of `kernova summarize --format json`, as a dict (non-finite numbers\n"
           "as None). An input given as str or bytes has no name: None.")
      .def("__str__", &Summary::extract)
      .def("__repr__", &Summary::repr)
      .def(py::pickle([](const Summary& summary) { return summary.state(); },
                      [](const py::tuple& state) { return Summary::from_state(state); }));

  const char* summarize_doc =
      "summarize(texts, lang='auto', rate=None, keep=None, words=None, sentences=None,\n"
      "          query=None, condense=False, average=False, method='classic',\n"
      "          encoding='auto', wrap='auto', unwrap=False) -> Summary\n\n"
      "One summary of `texts` taken together, as `kernova summarize` gives it.\n\n"
      "texts: a text or a list of texts. A text is str (Unicode), bytes (read in\n"
      "`encoding`: by default UTF-16 by its byte-order mark, UTF-8 when valid and\n"
      "not ASCII, else ISO 8859-1) or a path (os.PathLike) to a file, read as bytes.\n"
      "lang: 'auto' (default: chosen from the texts together by their stopwords),\n"
      "'en' or 'pt'.\n"
      "Size, one at most; each is a ceiling, and the gist sentence always stays:\n"
      "rate (below 1 the share of words left out, from 1 up the most words,\n"
      "negative the gist sentence alone), keep (the share of words kept,\n"
      "0 < keep <= 1, exact as written: 0.3 is 3/10), words (the most words) or\n"
      "sentences (the most sentences). Without one the extract is every sentence\n"
      "the method selects.\n"
      "query ranks the sentences against a text; condense removes stopwords inside\n"
      "the sentences; average scores a sentence by its words' average frequency.\n"
      "method: 'classic' (default), 'centroid' or 'best' (centroid: sentences early\n"
      "in the text, central and not redundant; rate, keep and words give the words\n"
      "to reach, the last sentence may cross them; no condense or average).\n"
      "wrap: 'auto' (default: a text's lines are joined inside its paragraphs when\n"
      "it looks hard-wrapped), 'lines' (every line end ends a sentence) or\n"
      "'paragraphs' (lines joined; unwrap=True is the same).\n"
      "Option values are read in any letter case, with or without '-' ('UTF-8').\n\n"
      "Raises ValueError for a bad option or a text that cannot be read in the\n"
      "encoding, OSError for a file, MemoryError. The interpreter lock is released\n"
      "while the library works.";
  // texts may be given by position. kw_only makes every option after it keyword-only.
  def_summarizing(m, "summarize", &summarize, summarize_doc, py::arg("texts"), py::kw_only());

  // jobs comes after kw_only, so it is keyword-only too, and batch is the only positional
  // argument.
  def_summarizing(m, "summarize_many", &summarize_many,
                  "summarize_many(batch, jobs=None, **options) -> list[Summary]\n\n"
                  "A summary of each item of `batch` on its own (an item is a text or a list of\n"
                  "texts), by `jobs` threads (None: one per core), in the batch's order. The\n"
                  "options are those of summarize(); with lang='auto' each item's language is\n"
                  "chosen on its own. The first failing item, in order, raises its error,\n"
                  "naming it as texts[i].",
                  py::arg("batch"), py::kw_only(), py::arg("jobs") = py::none());

  // split takes only the reading options: no size, query or method.
  m.def("split", &split,
        "split(text, lang='auto', encoding='auto', wrap='auto', unwrap=False) -> list\n\n"
        "The sentences of `text`, as `kernova split` writes them, one item per line.\n"
        "A str text gives str sentences, bytes give bytes in the text's encoding (UTF-8\n"
        "for a UTF-16 text), a path gives str. lang and wrap as for summarize().",
        py::arg("text"), py::kw_only(), py::arg("lang") = "auto", py::arg("encoding") = "auto",
        py::arg("wrap") = "auto", py::arg("unwrap") = false);

  m.def("stem", &stem,
        "stem(word_or_words, lang='auto', encoding='auto') -> str | bytes | list\n\n"
        "Stems as `kernova stem` does: in a str or bytes, every word is replaced by its\n"
        "stem and what lies between words stays; a list gives the list of each one's\n"
        "result. A word is a run of the letters the summarizer counts (ASCII letters\n"
        "and digits, '-', '_', the accented letters of ISO 8859-1); a character beyond\n"
        "ISO 8859-1 ends a word and stays. A str gives a str; bytes are read in\n"
        "`encoding` (auto: UTF-8 when valid and not ASCII, else ISO 8859-1; no UTF-16)\n"
        "and their stems come back as bytes in that encoding. lang='auto' chooses the\n"
        "language of all the items together by their stopwords, as `kernova stem` does\n"
        "for its input: a few words seldom tell, and then English is taken, so name\n"
        "the language of single words.",
        py::arg("word_or_words"), py::kw_only(), py::arg("lang") = "auto", py::arg("encoding") = "auto");

  // The codes in the library's order, exposed as an immutable tuple.
  py::list codes;
  for (const api::LanguageInfo& language : api::languages())
    codes.append(py::str(std::string(language.code)));
  m.attr("languages") = py::tuple(codes);
  // The same KERNOVA_VERSION that to_dict reports as "version".
  m.attr("__version__") = KERNOVA_VERSION;
}
