/*
 * Checks `message` lines as they are read, hands the listed texts to TextLists, and writes a
 * constant for each code into the headers of the files that declare it. Codes from -5999 to -2001
 * have a text; lower ones have only a name. Several files may declare the same message, provided
 * that name and text agree, and a name may belong to one code only.
 */
#include "tools/rescomp/messages.h"

#include "tools/rescomp/text_lists.h"

namespace rescomp {

namespace {

/// Item n of a list is the text of the code `base` - n.
struct MessageList {
    FourCharCode list;
    int base;
};

constexpr MessageList errors{"FMER"_cc, -2000};
constexpr MessageList warnings{"FMWA"_cc, -4000};
constexpr source::Range message_codes{-5999, -2001};
/// Below the lists: a number that an error report gives with its tag, explained by `explanation` lines, not by a text.
constexpr source::Range report_codes{-32768, -6000};

} // namespace

Messages::Message Messages::read_message(source::LineReader& line) {
    const source::Token* first = line.peek();
    // The code is looked at before it is taken, since it decides both the range allowed and
    // whether a text must follow. A first word that is no number counts as listed and is left for
    // number() to deal with.
    const std::optional<std::int64_t> peeked = first ? source::as_number(first->value) : std::nullopt;
    const bool listed = !peeked || *peeked >= message_codes.min;
    Message message;
    message.code = line.number("the message's code", listed ? message_codes : report_codes);
    message.name = line.name("the message's name");
    if (listed)
        message.text = line.text("the message's text");
    else if (line.optional_text())
        line.fail("a message below -5999 has no text of its own: its explanations give it");
    return message;
}

std::optional<int> Messages::find(const std::string& name) const {
    const auto found = code_by_name_.find(name);
    return found == code_by_name_.end() ? std::nullopt : std::optional(found->second);
}

void Messages::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.accept("message");
    const Message message = read_message(line);
    const int code = message.code;
    line.finish();
    // -4000 lies within message_codes, but the choice of list below would make it item 2000 of the
    // errors.
    if (code == warnings.base)
        line.fail("-4000 is neither an error nor a warning");
    const bool listed = code >= message_codes.min;
    if (listed && message.text.empty())
        line.fail("the message has no text");

    // A first declaration is stored and then compared with itself, so places.front() is reached
    // only when an earlier line has filled it.
    Message& known = by_code_.try_emplace(code, message).first->second;
    if (known.name != message.name || known.text != message.text)
        source::fail_clash(node.where,
                           "message " + std::to_string(code) +
                               (listed ? " has two different names or texts"
                                       : " has two meanings, " + known.name + " and " + message.name),
                           known.places.front());
    if (const int named = code_by_name_.try_emplace(message.name, code).first->second; named != code)
        source::fail_clash(node.where, "two messages are named " + message.name, by_code_[named].places.front());
    known.places.push_back(node.where);
    if (!listed)
        return;

    // Codes below -4000 are warnings: -4001 is item 1 of FMWA, while -2017 is item 17 of FMER.
    const MessageList& target = code < warnings.base ? warnings : errors;
    compilation.kind<TextLists>().put(target.list, target.base - code, FourCharCode::None, message.text, node.where);
}

void Messages::emit(Compilation& compilation) {
    for (const auto& [code, message] : by_code_) {
        std::string constant =
            "namespace msg { inline constexpr ErrorCode " + message.name + " = " + std::to_string(code) + "; }";
        // A source may include the headers of two files that declare the same message, and a
        // second definition would not compile. The sign is dropped to make a valid macro name:
        // -2017 gives MESSAGE_2017.
        if (message.places.size() > 1) {
            const std::string guard = "MESSAGE_" + std::to_string(-code);
            constant = "#ifndef " + guard + "\n#define " + guard + "\n" + constant + "\n#endif";
        }
        for (const source::Location& where : message.places) {
            compilation.header(where).include("framework/runtime/error.h");
            compilation.header(where).add(constant);
        }
    }
}

} // namespace rescomp
