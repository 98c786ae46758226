/*
 * Reads PDF syntax token by token: the Lexer cuts text into words, names, strings and brackets,
 * reference_from and value_end join tokens into whole values, and the public functions build on
 * those. Results are positions in the text passed in, so a span has meaning only against that same
 * text. To read a file, take the table from object_offsets, then give object_at one of its offsets
 * together with the table, which it needs when a stream's length stands in another object.
 */
#include "pdf_objects.h"

#include <charconv>

namespace tape::print::pdf {

namespace {

bool is_white(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

// `regular` covers numbers and keywords alike. Dictionaries and arrays share `open` and `close`,
// so callers that must tell them apart compare the token's text.
enum class TokenKind { end, regular, name, string, open, close, broken };

struct Token {
  TokenKind kind = TokenKind::end;
  Span span;
};

// The tokens of a text, comments skipped; "<<" and "[" open, ">>" and "]" close.
class Lexer {
 public:
  Lexer(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  [[nodiscard]] std::size_t at() const { return at_; }
  void move_to(std::size_t at) { at_ = at; }
  [[nodiscard]] std::string_view text_of(const Token& token) const {
    return text_.substr(token.span.at, token.span.length);
  }

  // Moves on by at least one character except at the end of the text, so a loop that runs until
  // `end` finishes even on broken input.
  Token next() {
    skip_white_and_comments();
    if (at_ >= text_.size()) return {TokenKind::end, {at_, 0}};
    const std::size_t start = at_;
    const char c = text_[at_];
    if (c == '(') return literal_string(start);
    if (c == '<') {
      // Tested before the hexadecimal string, which would otherwise swallow a dictionary's start
      // up to the next '>'.
      if (at_ + 1 < text_.size() && text_[at_ + 1] == '<') return token(TokenKind::open, start, 2);
      const std::size_t close = text_.find('>', at_);
      // An unclosed string takes the rest of the text, so the token after it is `end`.
      if (close == std::string_view::npos) return token(TokenKind::broken, start, text_.size() - start);
      return token(TokenKind::string, start, close + 1 - start);
    }
    if (c == '>') {
      if (at_ + 1 < text_.size() && text_[at_ + 1] == '>') return token(TokenKind::close, start, 2);
      return token(TokenKind::broken, start, 1);
    }
    if (c == '[') return token(TokenKind::open, start, 1);
    if (c == ']') return token(TokenKind::close, start, 1);
    if (c == ')' || c == '{' || c == '}') return token(TokenKind::broken, start, 1);
    // Runs up to white space or a delimiter, so "/A/B" gives two names and "5]" gives a number and
    // a closing bracket.
    std::size_t end = at_ + 1;  // a name's slash, or a regular character
    while (end < text_.size() && !is_white(text_[end]) && !is_delimiter(text_[end])) ++end;
    return token(c == '/' ? TokenKind::name : TokenKind::regular, start, end - start);
  }

 private:
  Token token(TokenKind kind, std::size_t start, std::size_t length) {
    at_ = start + length;
    return {kind, {start, length}};
  }

  void skip_white_and_comments() {
    while (at_ < text_.size()) {
      if (is_white(text_[at_])) {
        ++at_;
      } else if (text_[at_] == '%') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else {
        return;
      }
    }
  }

  // "(...)" with balanced parentheses inside and backslash escapes.
  Token literal_string(std::size_t start) {
    int depth = 0;
    for (std::size_t i = start; i < text_.size(); ++i) {
      if (text_[i] == '\\') {
        // Steps over the escaped character, so an escaped parenthesis does not count. "(a(b)\)c)"
        // is one string: depth goes 1, 2, 1, skips the escaped one, then reaches 0.
        ++i;
      } else if (text_[i] == '(') {
        ++depth;
      } else if (text_[i] == ')' && --depth == 0) {
        return token(TokenKind::string, start, i + 1 - start);
      }
    }
    return token(TokenKind::broken, start, text_.size() - start);
  }

  std::string_view text_;
  std::size_t at_;
};

// Nullopt for empty text, a sign, trailing characters or a number beyond 64 bits. Leading zeros
// are fine: "0000000015" is 15.
std::optional<std::int64_t> integer_of(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The reference that starts with `first` when the two tokens after it make one ("12 0 R"); the lexer then
// stands after it, otherwise where it stood.
std::optional<Reference> reference_from(Lexer& lexer, const Token& first) {
  const std::optional<std::int64_t> number = integer_of(lexer.text_of(first));
  if (!number) return std::nullopt;
  // Two numbers in a row need not be a reference, so the lexer must be able to return. In "[1 2 3
  // 0 R]" the tries from 1 and 2 fail and go back, and the try from 3 finds "3 0 R".
  const std::size_t back = lexer.at();
  const Token generation = lexer.next();
  const Token r = lexer.next();
  if (generation.kind == TokenKind::regular && integer_of(lexer.text_of(generation)) &&
      r.kind == TokenKind::regular && lexer.text_of(r) == "R") {
    return Reference{{first.span.at, r.span.at + r.span.length - first.span.at}, *number};
  }
  lexer.move_to(back);
  return std::nullopt;
}

// Where the value that begins with `first` ends: a whole dictionary or array, a reference, or the token.
std::optional<std::size_t> value_end(Lexer& lexer, const Token& first) {
  switch (first.kind) {
    case TokenKind::open: {
      int depth = 1;
      while (depth > 0) {
        const Token token = lexer.next();
        // At the end of the text next() keeps answering `end`, so without this an unclosed bracket
        // would loop forever.
        if (token.kind == TokenKind::end || token.kind == TokenKind::broken) return std::nullopt;
        if (token.kind == TokenKind::open) ++depth;
        if (token.kind == TokenKind::close) --depth;
      }
      return lexer.at();
    }
    case TokenKind::regular:
      if (const std::optional<Reference> reference = reference_from(lexer, first)) {
        return reference->span.at + reference->span.length;
      }
      // A failed try has put the lexer back, so this is the end of the single token.
      return lexer.at();
    case TokenKind::name:
    case TokenKind::string:
      return lexer.at();
    default:
      return std::nullopt;
  }
}

// The first token of `text` when it opens a dictionary, with the lexer after it.
bool opens_dictionary(Lexer& lexer) {
  const Token open = lexer.next();
  return open.kind == TokenKind::open && lexer.text_of(open) == "<<";
}

}  // namespace

std::vector<Reference> references_in(std::string_view value) {
  std::vector<Reference> references;
  Lexer lexer(value, 0);
  // Brackets are passed like other tokens, so references at any depth are found. A successful try
  // leaves the lexer after the "R", and its generation number is not tried again.
  for (Token token = lexer.next(); token.kind != TokenKind::end; token = lexer.next()) {
    if (token.kind == TokenKind::regular) {
      if (const std::optional<Reference> reference = reference_from(lexer, token)) {
        references.push_back(*reference);
      }
    }
  }
  return references;
}

std::optional<Span> entry_in(std::string_view dictionary, std::string_view key) {
  Lexer lexer(dictionary, 0);
  if (!opens_dictionary(lexer)) return std::nullopt;
  for (;;) {
    const Token name = lexer.next();
    if (name.kind == TokenKind::close) return std::nullopt;
    if (name.kind != TokenKind::name) return std::nullopt;
    const Token first = lexer.next();
    // Steps over the whole value, so keys of nested dictionaries are not matched: for "/B" in "<<
    // /A << /B 1 >> /B 2 >>" the answer is the 2. The first of two equal keys wins.
    const std::optional<std::size_t> end = value_end(lexer, first);
    if (!end) return std::nullopt;
    if (lexer.text_of(name) == key) return Span{first.span.at, *end - first.span.at};
  }
}

std::optional<std::size_t> dictionary_end(std::string_view dictionary) {
  Lexer lexer(dictionary, 0);
  const Token first = lexer.next();
  if (first.kind != TokenKind::open || lexer.text_of(first) != "<<") return std::nullopt;
  const std::optional<std::size_t> end = value_end(lexer, first);
  if (!end) return std::nullopt;
  // value_end stops after the two characters of ">>": for "<< /A 1 >>" it gives 10, and the result
  // is 8.
  return *end - 2;
}

std::optional<std::int64_t> reference_value(std::string_view value) {
  Lexer lexer(value, 0);
  const Token first = lexer.next();
  if (first.kind != TokenKind::regular) return std::nullopt;
  const std::optional<Reference> reference = reference_from(lexer, first);
  if (!reference || lexer.next().kind != TokenKind::end) return std::nullopt;
  return reference->number;
}

std::optional<std::int64_t> integer_value(std::string_view value) {
  Lexer lexer(value, 0);
  const Token first = lexer.next();
  if (first.kind != TokenKind::regular || lexer.next().kind != TokenKind::end) return std::nullopt;
  return integer_of(lexer.text_of(first));
}

std::optional<Object> object_at(std::string_view file, std::size_t at, const ObjectOffsets* offsets) {
  Lexer lexer(file, at);
  const Token number = lexer.next();
  const Token generation = lexer.next();
  const Token obj = lexer.next();
  if (number.kind != TokenKind::regular || generation.kind != TokenKind::regular ||
      obj.kind != TokenKind::regular || lexer.text_of(obj) != "obj") {
    return std::nullopt;
  }
  Object object;
  const std::optional<std::int64_t> value_number = integer_of(lexer.text_of(number));
  if (!value_number || !integer_of(lexer.text_of(generation))) return std::nullopt;
  object.number = *value_number;
  const Token first = lexer.next();
  const std::optional<std::size_t> value_stop = value_end(lexer, first);
  if (!value_stop) return std::nullopt;
  object.value = {first.span.at, *value_stop - first.span.at};
  Token keyword = lexer.next();
  if (keyword.kind == TokenKind::regular && lexer.text_of(keyword) == "stream") {
    // From here positions are counted by hand, because the stream's bytes may look like tokens or
    // white space. Exactly one line end is skipped; any further one belongs to the data.
    std::size_t data = keyword.span.at + keyword.span.length;
    if (file.substr(data, 2) == "\r\n") {
      data += 2;
    } else if (file.substr(data, 1) == "\n") {
      data += 1;
    } else {
      return std::nullopt;
    }
    const std::string_view dictionary = file.substr(object.value.at, object.value.length);
    const std::optional<Span> length_entry = entry_in(dictionary, "/Length");
    if (!length_entry) return std::nullopt;
    const std::string_view length_text = dictionary.substr(length_entry->at, length_entry->length);
    std::optional<std::int64_t> length = integer_value(length_text);
    if (!length) {
      const std::optional<std::int64_t> length_object = reference_value(length_text);
      if (!length_object || !offsets) return std::nullopt;
      const auto found = offsets->find(*length_object);
      if (found == offsets->end()) return std::nullopt;
      // Called without offsets, so a length object that itself needs another object for its length
      // fails, and the recursion stays one level deep.
      const std::optional<Object> holder = object_at(file, found->second);
      if (!holder || holder->has_stream) return std::nullopt;
      length = integer_value(file.substr(holder->value.at, holder->value.length));
      if (!length) return std::nullopt;
    }
    // `data` lies within the file, since a line end was just matched before it, and the length is
    // not negative, so neither the subtraction nor the cast can wrap.
    if (static_cast<std::uint64_t>(*length) > file.size() - data) return std::nullopt;
    object.has_stream = true;
    object.stream = {data, static_cast<std::size_t>(*length)};
    lexer.move_to(data + object.stream.length);
    // Finding "endstream" right after the counted bytes confirms that the length was right.
    const Token end_stream = lexer.next();
    if (end_stream.kind != TokenKind::regular || lexer.text_of(end_stream) != "endstream")
      return std::nullopt;
    keyword = lexer.next();
  }
  if (keyword.kind != TokenKind::regular || lexer.text_of(keyword) != "endobj") return std::nullopt;
  // Starts at the number itself, which may lie after `at` when white space or comments come first.
  object.whole = {number.span.at, keyword.span.at + keyword.span.length - number.span.at};
  return object;
}

ObjectOffsets object_offsets(std::string_view file) {
  const std::size_t startxref = file.rfind("startxref");
  if (startxref == std::string_view::npos) return {};
  // 9 is the length of "startxref"; the token after it is the table's offset.
  Lexer lexer(file, startxref + 9);
  const Token where = lexer.next();
  const std::optional<std::int64_t> table = integer_of(lexer.text_of(where));
  if (where.kind != TokenKind::regular || !table || static_cast<std::uint64_t>(*table) >= file.size())
    return {};
  lexer.move_to(static_cast<std::size_t>(*table));
  const Token xref = lexer.next();
  if (xref.kind != TokenKind::regular || lexer.text_of(xref) != "xref") return {};
  ObjectOffsets offsets;
  for (;;) {
    const Token first_token = lexer.next();
    // The one successful way out: a malformed entry gives an empty map, not a partial one.
    if (first_token.kind == TokenKind::regular && lexer.text_of(first_token) == "trailer") return offsets;
    const std::optional<std::int64_t> first = integer_of(lexer.text_of(first_token));
    const std::optional<std::int64_t> count = integer_of(lexer.text_of(lexer.next()));
    if (first_token.kind != TokenKind::regular || !first || !count) return {};
    // A section "5 2" holds entries for objects 5 and 6. A count larger than the entries present
    // soon meets a token that is no number and fails, so a huge count does not run on.
    for (std::int64_t i = 0; i < *count; ++i) {
      const std::optional<std::int64_t> offset = integer_of(lexer.text_of(lexer.next()));
      const std::optional<std::int64_t> generation = integer_of(lexer.text_of(lexer.next()));
      const Token kind = lexer.next();
      if (!offset || !generation || kind.kind != TokenKind::regular) return {};
      if (lexer.text_of(kind) == "n") {
        if (static_cast<std::uint64_t>(*offset) >= file.size()) return {};
        offsets[*first + i] = static_cast<std::size_t>(*offset);
      } else if (lexer.text_of(kind) != "f") {
        return {};
      }
    }
  }
}

}  // namespace tape::print::pdf
