// Resource search expressions: "?" any character, "[...]" / "[^...]" a class, "*" and
// "+" repeat the item before, "(...)" groups, "|" separates alternatives, "\" escapes.
// Letters match in either case. Matching follows every alternative at once (sets of
// positions), so no expression can make it slow.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/link.h"

namespace varnel::io::detail {

namespace {

// Longer expressions are refused as malformed, which also bounds how deeply groups can nest.
constexpr std::size_t kMaxPatternLength = 256;

struct Alternatives;

// One element of a sequence. A Literal holds its character already lower-cased, so matching
// compares folded text against it.
struct Item {
  enum class Type { Literal, Any, Class, Group } type = Type::Literal;
  char literal = 0;
  std::vector<bool> set;  // Class: 256 entries
  std::shared_ptr<Alternatives> group;
  // '*' allows zero or more occurrences and '+' one or more; the parser refuses a second repeat on
  // the same item.
  char repeat = 0;  // 0, '*' or '+'
};

using Sequence = std::vector<Item>;
struct Alternatives {
  std::vector<Sequence> options;
};

char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

class Parser {
 public:
  explicit Parser(const std::string& p) : p_(p) {}

  // alternatives() stops at ')' without taking it, so an unmatched ')' at the top level leaves
  // pos_ short of the end and fails.
  bool parse(Alternatives* out) { return alternatives(out) && pos_ == p_.size(); }

 private:
  bool alternatives(Alternatives* out) {
    out->options.emplace_back();
    while (pos_ < p_.size() && p_[pos_] != ')') {
      char c = p_[pos_];
      if (c == '|') {
        ++pos_;
        out->options.emplace_back();
        continue;
      }
      Sequence& seq = out->options.back();
      if (c == '*' || c == '+') {
        // A repeat needs an item before it in the current alternative: "*a", "a|*" and "a**" are
        // all malformed.
        if (seq.empty() || seq.back().repeat) return false;
        seq.back().repeat = c;
        ++pos_;
        continue;
      }
      Item item;
      if (!atom(&item)) return false;
      seq.push_back(std::move(item));
    }
    return true;
  }

  bool atom(Item* item) {
    char c = p_[pos_++];
    if (c == '?') {
      item->type = Item::Type::Any;
    } else if (c == '\\') {
      if (pos_ == p_.size()) return false;
      item->literal = fold(p_[pos_++]);
    } else if (c == '(') {
      item->type = Item::Type::Group;
      item->group = std::make_shared<Alternatives>();
      // Reaching the end inside a group means its ')' is missing, as in "(ab".
      if (!alternatives(item->group.get()) || pos_ == p_.size()) return false;
      ++pos_;  // ')'
    } else if (c == '[') {
      return char_class(item);
    } else {
      item->literal = fold(c);
    }
    return true;
  }

  bool char_class(Item* item) {
    item->type = Item::Type::Class;
    item->set.assign(256, false);
    bool negate = pos_ < p_.size() && p_[pos_] == '^';
    if (negate) ++pos_;
    // A ']' right after '[' or '[^' is taken as a member, so "[]x]" holds ']' and 'x'.
    bool first = true;
    while (pos_ < p_.size() && (p_[pos_] != ']' || first)) {
      first = false;
      unsigned char lo = static_cast<unsigned char>(p_[pos_++]);
      unsigned char hi = lo;
      // A '-' forms a range only when a character other than ']' follows it; "[a-]" holds 'a' and
      // '-'.
      if (pos_ + 1 < p_.size() && p_[pos_] == '-' && p_[pos_ + 1] != ']') {
        hi = static_cast<unsigned char>(p_[pos_ + 1]);
        pos_ += 2;
        if (hi < lo) return false;
      }
      // Both cases of every member are set, so the class matches without folding the text.
      // Negation comes afterwards, so "[^a]" refuses both 'a' and 'A'.
      for (unsigned v = lo; v <= hi; ++v) {
        item->set[v] = true;
        item->set[static_cast<unsigned char>(std::tolower(static_cast<int>(v)))] = true;
        item->set[static_cast<unsigned char>(std::toupper(static_cast<int>(v)))] = true;
      }
    }
    if (pos_ == p_.size()) return false;
    ++pos_;  // ']'
    if (negate) item->set.flip();
    return true;
  }

  const std::string& p_;
  std::size_t pos_ = 0;
};

using Positions = std::vector<bool>;

Positions match_alternatives(const Alternatives& alt, const std::string& text, const Positions& from);

// End positions of one occurrence of the item from each start position.
Positions once(const Item& item, const std::string& text, const Positions& from) {
  if (item.type == Item::Type::Group) return match_alternatives(*item.group, text, from);
  // Position i means i characters matched; the end position text.size() has no character after it
  // and cannot advance.
  Positions to(text.size() + 1, false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!from[i]) continue;
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool hit = item.type == Item::Type::Any || (item.type == Item::Type::Class && item.set[c]) ||
               (item.type == Item::Type::Literal && fold(static_cast<char>(c)) == item.literal);
    if (hit) to[i + 1] = true;
  }
  return to;
}

// For "a+" on "aab" from {0}: once gives {1}, the next round {2}, then nothing new, so the result
// is {1, 2}; with '*', position 0 is added as well. The loop ends because result only gains
// positions.
Positions match_item(const Item& item, const std::string& text, const Positions& from) {
  Positions result = once(item, text, from);
  if (!item.repeat) return result;
  // Repeat until no new end position appears.
  Positions frontier = result;
  while (true) {
    Positions next = once(item, text, frontier);
    bool grew = false;
    for (std::size_t i = 0; i < next.size(); ++i) {
      if (next[i] && !result[i]) result[i] = grew = true;
    }
    if (!grew) break;
    frontier = next;
  }
  if (item.repeat == '*') {
    for (std::size_t i = 0; i < from.size(); ++i) result[i] = result[i] || from[i];
  }
  return result;
}

Positions match_alternatives(const Alternatives& alt, const std::string& text, const Positions& from) {
  Positions all(text.size() + 1, false);
  for (const Sequence& seq : alt.options) {
    // Each alternative starts from the same positions and the end sets are merged; an empty
    // alternative, as in "a|", passes its start positions through.
    Positions at = from;
    for (const Item& item : seq) at = match_item(item, text, at);
    for (std::size_t i = 0; i < at.size(); ++i) all[i] = all[i] || at[i];
  }
  return all;
}

}  // namespace

bool match_pattern(const std::string& pattern, const std::string& text, bool* valid) {
  *valid = false;
  Alternatives expr;
  if (pattern.empty() || pattern.size() > kMaxPatternLength || !Parser(pattern).parse(&expr)) return false;
  *valid = true;
  // Matching is anchored at both ends: it starts only at position 0 and succeeds only when some
  // path ends at the text's end, so "ASRL?" matches "asrl1" but not "asrl12".
  Positions start(text.size() + 1, false);
  start[0] = true;
  return match_alternatives(expr, text, start)[text.size()];
}

}  // namespace varnel::io::detail
