/*
 * Compiles and runs script text against the host scene. RunText hands the text to
 * Parser::compile_all, where Lexer makes tokens and ParserCore builds a tree of Statement and Expr
 * that a CodeValue then owns. CodeValue::Evaluate walks that tree with Evaluator, which calls
 * registered primitives, host functions and node properties. Globals, primitives and run records
 * live in process-wide tables, so state carries over from one run to the next until Reset clears
 * the globals and records. Failures while compiling or evaluating travel as ScriptError, and
 * RunText turns them into the result "undefined".
 */
#include "platform/script/Script.h"

#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostText.h"
#include "platform/script/ScriptHeap.h"
#include "platform/script/ScriptObjects.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace sbscript {

namespace {

// Bounds how many brackets, parentheses and attribute blocks may be open at once: the 64th is
// accepted and the 65th fails. The evaluator recurses over the same tree, so this limits its stack
// use as well.
constexpr int MaxNesting = 64;

// Keys of the primitive and global tables pass through here both when stored and when looked up; a
// lookup that skipped it would miss names written with capitals.
std::string Lower(const std::string& s)
{
    return sbhost::LowerAscii(s);
}

// Words of the script language's other forms, which the stand-in does not
// compile.
bool IsReserved(const std::string& word)
{
    // Entries have to be lower case, because the lowered input is compared with them exactly.
    static const char* const words[] = {
        "and",    "as",      "at",     "by",       "case",   "catch",       "collect",   "continue", "coordsys",
        "do",     "else",    "exit",   "fn",       "for",    "from",        "function",  "global",   "if",
        "in",     "local",   "macroscript", "mapped", "max", "not",        "of",        "or",       "parameters",
        "persistent", "plugin", "rcmenu", "return", "rollout", "set",      "struct",    "then",     "throw",
        "to",     "tool",    "try",    "undo",     "utility", "when",      "where",     "while",    "with"};
    std::string lower = Lower(word);
    for (const char* w : words)
        if (lower == w)
            return true;
    return false;
}

// Maps lowered names to primitives it does not own. The map is allocated once and not freed, so a
// Primitive destroyed during process shutdown still finds a live table to leave.
std::map<std::string, Primitive*>& Primitives()
{
    static std::map<std::string, Primitive*>* table = new std::map<std::string, Primitive*>();
    return *table;
}

// Keyed by lowered name. Values are made permanent before they are stored, because the map
// outlives the allocation frame of the run that created them.
std::map<std::string, Value*>& Globals()
{
    static std::map<std::string, Value*>* globals = new std::map<std::string, Value*>();
    return *globals;
}

// Holds the source, the printed result and the error of each attempt, with an empty error on
// success. Rejected texts are added by compile_all and evaluated ones by CodeValue::Evaluate.
std::vector<ScriptRecord>& RecordList()
{
    static std::vector<ScriptRecord>* records = new std::vector<ScriptRecord>();
    return *records;
}

// ---------------------------------------------------------------- lexer

struct Token
{
    // The default kind is End, so a plain Token() serves as the terminator.
    enum Kind { Ident, Number, Str, NameLit, NodeLit, Punct, End } kind = End;
    std::string text;
    double number = 0;
    bool integer = false;
    char punct = 0;
};

// Splits the text in one forward pass, choosing the token type by its first character. Line breaks
// count as blanks, so statements are separated by semicolons alone.
class Lexer
{
public:
    explicit Lexer(const std::string& text) : mText(text) {}

    // False with the reason in error.
    bool Run(std::vector<Token>& out, std::string& error)
    {
        while (true) {
            while (mAt < mText.size() && (mText[mAt] == ' ' || mText[mAt] == '\t' || mText[mAt] == '\r' ||
                                          mText[mAt] == '\n'))
                ++mAt;
            if (mAt >= mText.size())
                break;
            Token t;
            char c = mText[mAt];
            if (c == '$') {
                if (!Node(t, error))
                    return false;
            } else if (c == '"') {
                if (!Text(t, error))
                    return false;
            } else if (c == '#') {
                // The name has to follow the # directly; "# float" fails at the blank.
                ++mAt;
                if (!Identifier(t))
                    return Fail("a name after #", error);
                // Identifier has just set the kind to Ident, so it is overridden afterwards.
                t.kind = Token::NameLit;
            } else if (IsStart(c)) {
                Identifier(t);
            } else if ((c >= '0' && c <= '9') || (c == '.' && IsDigitAt(mAt + 1)) ||
                       (c == '-' && (IsDigitAt(mAt + 1) || (mText[mAt + 1] == '.' && IsDigitAt(mAt + 2))))) {
                // A minus belongs to the number that follows it, as there is no arithmetic: "1-2"
                // becomes the two numbers 1 and -2. A minus with no number after it falls through
                // to the unexpected byte error.
                if (!NumberToken(t, error))
                    return false;
            } else if (std::string("()[],.=:;").find(c) != std::string::npos) {
                // A full stop before a digit was already taken as a number, so "x.5" gives x and
                // .5, not a property read.
                t.kind = Token::Punct;
                t.punct = c;
                ++mAt;
            } else {
                // Without the unsigned cast a byte such as 0xE9 could be sign-extended and print
                // as 0xFFFFFFE9.
                return Fail(Format("byte 0x%02X", static_cast<unsigned char>(c)), error);
            }
            out.push_back(std::move(t));
        }
        // The parser relies on this End token: Peek returns it for positions past the list, and it
        // keeps the list from being empty.
        out.push_back(Token());
        return true;
    }

private:
    bool IsDigitAt(std::size_t at) const { return at < mText.size() && mText[at] >= '0' && mText[at] <= '9'; }
    static bool IsStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsPart(char c) { return IsStart(c) || (c >= '0' && c <= '9'); }

    // Returns false so that callers can write "return Fail(...)". The offset is the zero-based
    // byte where scanning stopped, which may lie inside the token.
    bool Fail(const std::string& what, std::string& error)
    {
        error = Format("unexpected %s at %zu", what.c_str(), mAt);
        return false;
    }

    // Leaves the position unchanged when no name starts here, so the caller can still report that
    // spot.
    bool Identifier(Token& t)
    {
        std::size_t start = mAt;
        if (mAt >= mText.size() || !IsStart(mText[mAt]))
            return false;
        while (mAt < mText.size() && IsPart(mText[mAt]))
            ++mAt;
        t.kind = Token::Ident;
        t.text = mText.substr(start, mAt - start);
        return true;
    }

    // $'...': a backslash and a quote each follow a backslash; no control
    // bytes.
    bool Node(Token& t, std::string& error)
    {
        // Checks the quote before moving on, so a bare $name is refused.
        if (mAt + 1 >= mText.size() || mText[mAt + 1] != '\'')
            return Fail("$ without a quoted name", error);
        mAt += 2;
        t.kind = Token::NodeLit;
        while (mAt < mText.size()) {
            // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not turn
            // negative and fail the control byte test.
            unsigned char c = static_cast<unsigned char>(mText[mAt]);
            if (c < 0x20 || c == 0x7F)
                return Fail("control byte in a node name", error);
            if (c == '\'') {
                ++mAt;
                return true;
            }
            if (c == '\\') {
                if (mAt + 1 >= mText.size() || (mText[mAt + 1] != '\\' && mText[mAt + 1] != '\''))
                    return Fail("escape in a node name", error);
                // Keeps the character after the backslash and drops the backslash itself: $'a\'b'
                // names the node a'b.
                t.text += mText[mAt + 1];
                mAt += 2;
                continue;
            }
            t.text += char(c);
            ++mAt;
        }
        return Fail("end inside a node name", error);
    }

    bool Text(Token& t, std::string& error)
    {
        ++mAt;
        t.kind = Token::Str;
        while (mAt < mText.size()) {
            char c = mText[mAt];
            if (c == '"') {
                ++mAt;
                return true;
            }
            if (c == '\\') {
                // A backslash as the last byte escapes nothing, so it is reported as an
                // unterminated string.
                if (mAt + 1 >= mText.size())
                    break;
                char e = mText[mAt + 1];
                if (e == '"' || e == '\\')
                    t.text += e;
                else if (e == 'n')
                    t.text += '\n';
                else if (e == 't')
                    t.text += '\t';
                else
                    return Fail("escape in a string", error);
                mAt += 2;
                continue;
            }
            t.text += c;
            ++mAt;
        }
        return Fail("end inside a string", error);
    }

    // Gathers characters that can belong to a number and leaves the grammar to from_chars. A point
    // or an exponent makes the literal a float, even when its value is whole, as in 5e3.
    bool NumberToken(Token& t, std::string& error)
    {
        std::size_t start = mAt;
        if (mText[mAt] == '-')
            ++mAt;
        bool integer = true;
        while (mAt < mText.size()) {
            char c = mText[mAt];
            if (c >= '0' && c <= '9') {
                ++mAt;
            } else if (c == '.' || c == 'e' || c == 'E') {
                integer = false;
                ++mAt;
                if ((c == 'e' || c == 'E') && mAt < mText.size() && (mText[mAt] == '-' || mText[mAt] == '+'))
                    ++mAt;
            } else {
                break;
            }
        }
        t.kind = Token::Number;
        t.text = mText.substr(start, mAt - start);
        t.integer = integer;
        auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
        // Parsing has to use up the whole text: "1.2.3" stops at the second point and is refused.
        // Integers must also fit 32 bits because Eval casts them to int, so 2147483648 fails while
        // 2147483648.0 passes as a float.
        if (ec != std::errc() || end != t.text.data() + t.text.size() || !std::isfinite(t.number) ||
            (integer && (t.number < -2147483648.0 || t.number > 2147483647.0)))
            return Fail("number " + t.text, error);
        return true;
    }

    // A reference, so the string has to outlive the lexer; compile_all passes the source kept in
    // the CodeValue.
    const std::string& mText;
    std::size_t mAt = 0;
};

}  // namespace

// ------------------------------------------------------------------ tree

struct Expr
{
    // The kind decides which fields below are meaningful. A Point has three args and a Matrix has
    // four Point args; the parser guarantees both counts, and Eval indexes them without checking.
    enum Kind { Number, Str, NameLit, Bool, NodeRef, Variable, Point, Matrix, Call, Property, Method, Attributes,
                CustAttribAdd } kind;
    double number = 0;
    bool integer = false;
    bool truth = false;
    std::string text;  // names, strings, function, property or method name
    // Set for Property and Method: the node or variable that the name in text is applied to.
    std::unique_ptr<Expr> target;
    std::vector<std::unique_ptr<Expr>> args;
    // Kept as a list rather than a map, so written order and repeated keys survive.
    std::vector<std::pair<std::string, std::unique_ptr<Expr>>> keywords;
    AttributeDefinition definition;
};

// One top-level step of a script. The parser fills value for all three kinds, but target just for
// Assign, where it is the node whose property is set.
struct Statement
{
    enum Kind { Evaluate, Global, Assign } kind = Evaluate;
    std::string name;  // global or property
    std::unique_ptr<Expr> target;
    std::unique_ptr<Expr> value;
};

}  // namespace sbscript

// Completed here, after Statement, because CodeValue's destructor below deletes a Program and
// needs the full type.
struct CodeValue::Program
{
    std::vector<sbscript::Statement> statements;
};

namespace sbscript {

namespace {

// Recursive descent over the token list, with a few tokens of lookahead and no backtracking. A
// failure leaves position and depth as they were at that moment, so an instance is good for one
// attempt.
class ParserCore
{
public:
    ParserCore(const std::vector<Token>& tokens, std::string& error) : mTokens(tokens), mError(error) {}

    // Skips empty statements, so ";;a = 1;" yields one, but a text with no statement at all is an
    // error.
    bool Program(CodeValue::Program& program)
    {
        while (!AtEnd()) {
            if (IsPunct(';')) {
                ++mAt;
                continue;
            }
            Statement s;
            if (!ParseStatement(s))
                return false;
            program.statements.push_back(std::move(s));
            // Whatever a statement leaves unread is caught here; a line break alone does not end a
            // statement.
            if (!AtEnd() && !IsPunct(';'))
                return Fail("a ; or the end");
        }
        return !program.statements.empty() || Fail("a statement");
    }

private:
    // Positions past the end yield the final End token, so lookahead needs no bounds checks.
    const Token& Peek(std::size_t ahead = 0) const
    {
        std::size_t i = mAt + ahead;
        return i < mTokens.size() ? mTokens[i] : mTokens.back();
    }
    bool AtEnd() const { return Peek().kind == Token::End; }
    bool IsPunct(char c, std::size_t ahead = 0) const
    {
        return Peek(ahead).kind == Token::Punct && Peek(ahead).punct == c;
    }
    // Compares without regard to case, so word must be given in lower case.
    bool IsIdent(const char* word, std::size_t ahead = 0) const
    {
        return Peek(ahead).kind == Token::Ident && Lower(Peek(ahead).text) == word;
    }
    // An outer caller's Fail replaces the message of an inner one. Punctuation tokens carry no
    // text, so errors at them omit the "near" part.
    bool Fail(const std::string& wanted)
    {
        mError = "expected " + wanted + (Peek().text.empty() ? std::string() : " near " + Peek().text);
        return false;
    }
    bool Expect(char c)
    {
        if (!IsPunct(c))
            return Fail(std::string("'") + c + "'");
        ++mAt;
        return true;
    }
    // Each successful Enter needs a Leave once its construct is parsed; otherwise later siblings
    // would count as nested and reach the limit early.
    bool Enter()
    {
        if (++mDepth > MaxNesting) {
            mError = Format("nesting beyond %d", MaxNesting);
            return false;
        }
        return true;
    }
    void Leave() { --mDepth; }
    bool StatementEnd() const { return AtEnd() || IsPunct(';'); }

    bool ParseStatement(Statement& s)
    {
        // Other words of the language are not compiled; inside an attributes
        // definition its own words are fine. One pass to the statement's end.
        bool inDefinition = false;
        // Checks words before any parsing, so property and keyword names count too: $'a'.max is
        // refused. Words inside strings do not count, as those are Str tokens. Once "attributes"
        // is seen, the rest of the statement is exempt.
        for (std::size_t i = mAt; i < mTokens.size() && !(mTokens[i].kind == Token::Punct && mTokens[i].punct == ';');
             ++i) {
            if (mTokens[i].kind != Token::Ident)
                continue;
            if (Lower(mTokens[i].text) == "attributes")
                inDefinition = true;
            else if (!inDefinition && IsReserved(mTokens[i].text)) {
                mError = "reserved word " + mTokens[i].text;
                return false;
            }
        }
        // Tested before ParseCommand, which would read "a = 1" as the variable a and leave the =
        // behind.
        if (Peek().kind == Token::Ident && IsPunct('=', 1)) {
            s.kind = Statement::Global;
            s.name = Peek().text;
            mAt += 2;
            return ParseValue(s.value);
        }
        // Recognises $'NAME'.PROPERTY = VALUE by four tokens of lookahead. Assigning to a property
        // of a variable matches neither form, so "x.y = 1" parses as a read and then fails at the
        // =.
        if (Peek().kind == Token::NodeLit && IsPunct('.', 1) && Peek(2).kind == Token::Ident && IsPunct('=', 3)) {
            s.kind = Statement::Assign;
            s.target = std::make_unique<Expr>();
            s.target->kind = Expr::NodeRef;
            s.target->text = Peek().text;
            s.name = Peek(2).text;
            mAt += 4;
            return ParseValue(s.value);
        }
        s.kind = Statement::Evaluate;
        return ParseCommand(s.value);
    }

    // A call with its arguments, a method call or property read, or a value.
    bool ParseCommand(std::unique_ptr<Expr>& out)
    {
        if (IsIdent("custattributes") && IsPunct('.', 1) && IsIdent("add", 2)) {
            mAt += 3;
            out = std::make_unique<Expr>();
            out->kind = Expr::CustAttribAdd;
            return ParseArguments(*out);
        }
        if (Peek().kind == Token::Ident && !IsIdent("true") && !IsIdent("false") && !IsIdent("attributes")) {
            std::string name = Peek().text;
            const Token& next = Peek(1);
            // Handled apart, because ParseArguments would take the ( as the start of an argument
            // and fail on finding no value before the ).
            if (IsPunct('(', 1) && IsPunct(')', 2)) {
                mAt += 3;
                out = std::make_unique<Expr>();
                out->kind = Expr::Call;
                out->text = name;
                return true;
            }
            // A name alone, or before punctuation, is a variable; before a
            // value it calls the function of that name.
            if (next.kind != Token::End && (next.kind != Token::Punct || next.punct == '(' || next.punct == '[')) {
                // "f (g 1) 2" becomes a call of f with two arguments, the result of g 1 and the
                // number 2; "f -1" is a call too, since -1 is one token.
                ++mAt;
                out = std::make_unique<Expr>();
                out->kind = Expr::Call;
                out->text = name;
                return ParseArguments(*out);
            }
        }
        if (Peek().kind == Token::NodeLit && IsPunct('.', 1) && Peek(2).kind == Token::Ident) {
            out = std::make_unique<Expr>();
            out->target = std::make_unique<Expr>();
            out->target->kind = Expr::NodeRef;
            out->target->text = Peek().text;
            out->text = Peek(2).text;
            mAt += 3;
            // With nothing after the name this is a property read; anything else makes it a method
            // call. The ) counts as an end, so a read works inside parentheses.
            if (StatementEnd() || IsPunct(')')) {
                out->kind = Expr::Property;
                return true;
            }
            out->kind = Expr::Method;
            return ParseArguments(*out);
        }
        return ParseValue(out);
    }

    // Reads until a semicolon, a closing parenthesis or the end, and leaves that token for the
    // caller. Arguments are primaries, so "f g 1" passes the variable g and the number 1 to f; a
    // nested call needs its own parentheses.
    bool ParseArguments(Expr& call)
    {
        while (!StatementEnd() && !IsPunct(')')) {
            // Looked for first, since the key would otherwise be read as a variable and the colon
            // would fail.
            if (Peek().kind == Token::Ident && IsPunct(':', 1)) {
                std::string key = Peek().text;
                mAt += 2;
                std::unique_ptr<Expr> v;
                if (!ParsePrimary(v))
                    return false;
                call.keywords.emplace_back(key, std::move(v));
                continue;
            }
            std::unique_ptr<Expr> a;
            if (!ParsePrimary(a))
                return false;
            call.args.push_back(std::move(a));
        }
        return true;
    }

    // The right side of an assignment takes no bare call: "x = f 1" stops after f and fails at the
    // 1, while "x = (f 1)" works.
    bool ParseValue(std::unique_ptr<Expr>& out)
    {
        if (IsIdent("attributes"))
            return ParseAttributes(out);
        return ParsePrimary(out);
    }

    // Parses one self-contained value. A name here is a variable, not a call, unless parentheses
    // lead back into ParseCommand.
    bool ParsePrimary(std::unique_ptr<Expr>& out)
    {
        const Token& t = Peek();
        out = std::make_unique<Expr>();
        switch (t.kind) {
        case Token::Number:
            out->kind = Expr::Number;
            out->number = t.number;
            out->integer = t.integer;
            ++mAt;
            return true;
        case Token::Str:
            out->kind = Expr::Str;
            out->text = t.text;
            ++mAt;
            return true;
        case Token::NameLit:
            out->kind = Expr::NameLit;
            out->text = t.text;
            ++mAt;
            return true;
        case Token::NodeLit:
            out->kind = Expr::NodeRef;
            out->text = t.text;
            ++mAt;
            ReadProperty(out);
            return true;
        case Token::Ident:
            if (IsIdent("true") || IsIdent("false")) {
                out->kind = Expr::Bool;
                out->truth = IsIdent("true");
                ++mAt;
                return true;
            }
            out->kind = Expr::Variable;
            out->text = t.text;
            ++mAt;
            ReadProperty(out);
            return true;
        case Token::Punct:
            if (t.punct == '[')
                return ParsePoint(out);
            if (t.punct == '(') {
                if (!Enter())
                    return false;
                ++mAt;
                bool done;
                // This form is known directly after an opening parenthesis; elsewhere matrix3 is
                // an ordinary name. Rows come from ParsePoint alone, which is what lets Eval cast
                // each one to a PointValue.
                if (IsIdent("matrix3")) {
                    ++mAt;
                    out->kind = Expr::Matrix;
                    done = true;
                    for (int row = 0; row < 4 && done; ++row) {
                        std::unique_ptr<Expr> p;
                        done = ParsePoint(p);
                        if (done)
                            out->args.push_back(std::move(p));
                    }
                } else {
                    // ParseCommand puts its own node in place of the one made above, so
                    // parentheses leave no trace in the tree.
                    done = ParseCommand(out);
                }
                Leave();
                return done && Expect(')');
            }
            break;
        default:
            break;
        }
        return Fail("a value");
    }

    // A property read when ".NAME" follows the value just parsed.
    void ReadProperty(std::unique_ptr<Expr>& out)
    {
        // Reads one property at most: in "x.a.b" the second stop stays unread and the statement
        // fails there.
        if (!IsPunct('.') || Peek(1).kind != Token::Ident)
            return;
        auto property = std::make_unique<Expr>();
        property->kind = Expr::Property;
        property->text = Peek(1).text;
        property->target = std::move(out);
        // The value becomes the target of a new Property node, and that node takes its place in
        // the caller's pointer.
        out = std::move(property);
        mAt += 2;
    }

    // Requires exactly three components. Each may be a variable or a parenthesised call, as in [(f
    // 1), x, 2]; whether it yields a number is checked during evaluation.
    bool ParsePoint(std::unique_ptr<Expr>& out)
    {
        if (!Enter() || !Expect('['))
            return false;
        out = std::make_unique<Expr>();
        out->kind = Expr::Point;
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && !Expect(','))
                return false;
            std::unique_ptr<Expr> c;
            if (!ParsePrimary(c))
                return false;
            out->args.push_back(std::move(c));
        }
        Leave();
        return Expect(']');
    }

    bool Word(std::string& out)
    {
        if (Peek().kind != Token::Ident)
            return Fail("a name");
        out = Peek().text;
        ++mAt;
        return true;
    }

    // Consumes the key and its colon together, leaving the value as the next token.
    bool Keyword(const char* key)
    {
        if (!IsIdent(key) || !IsPunct(':', 1))
            return Fail(std::string(key) + ":");
        mAt += 2;
        return true;
    }

    bool TypeName(ParameterType& type)
    {
        if (Peek().kind != Token::NameLit)
            return Fail("a #type");
        std::string t = Lower(Peek().text);
        ++mAt;
        if (t == "float")
            type = kParamFloat;
        else if (t == "integer")
            type = kParamInt;
        else if (t == "color")
            type = kParamColor;
        else if (t == "boolean")
            type = kParamBool;
        else
            return Fail("#float, #integer, #color or #boolean");
        return true;
    }

    // attributes NAME (parameters main rollout:params (...) rollout params "NAME" (...))
    bool ParseAttributes(std::unique_ptr<Expr>& out)
    {
        ++mAt;
        out = std::make_unique<Expr>();
        out->kind = Expr::Attributes;
        AttributeDefinition& d = out->definition;
        // The order of these tests matters, since Word, Enter and Expect change the parser's state
        // as they succeed while IsIdent just looks, hence the step past "parameters" below. The
        // Enter here is matched by the last Leave of the method.
        if (!Word(d.name) || !Enter() || !Expect('(') || !IsIdent("parameters"))
            return Fail("attributes NAME (parameters");
        ++mAt;
        std::string block, rollout;
        if (!Word(block) || !Keyword("rollout") || !Word(rollout) || !Enter() || !Expect('('))
            return false;
        // An empty block is allowed. A text that ends early cannot loop here, because Word fails
        // on the End token.
        while (!IsPunct(')')) {
            AttributeDefinition::Parameter p;
            std::string ui;
            if (!Word(p.name) || !Keyword("type") || !TypeName(p.type) || !Keyword("ui") || !Word(ui) ||
                !Keyword("default"))
                return false;
            std::unique_ptr<Expr> initial;
            if (!ParsePrimary(initial))
                return false;
            // A number or boolean fills the first slot, with true stored as 1; a point fills
            // three.
            if (initial->kind == Expr::Number)
                p.initial[0] = initial->number;
            else if (initial->kind == Expr::Bool)
                p.initial[0] = initial->truth;
            else if (initial->kind == Expr::Point)
                for (int i = 0; i < 3; ++i)
                    p.initial[i] = initial->args[std::size_t(i)]->number;
            else
                return Fail("a default number, boolean or colour");
            p.ui = ui;
            d.parameters.push_back(std::move(p));
        }
        ++mAt;
        Leave();
        std::string title;
        if (!IsIdent("rollout"))
            return Fail("rollout");
        ++mAt;
        std::string rolloutName;
        if (!Word(rolloutName) || Peek().kind != Token::Str)
            return Fail("rollout NAME \"TITLE\"");
        d.title = Peek().text;
        ++mAt;
        if (!Enter() || !Expect('('))
            return false;
        while (!IsPunct(')')) {
            AttributeDefinition::Control c;
            // The kind is matched without regard to case but stored as it was written.
            if (!Word(c.kind) || (Lower(c.kind) != "spinner" && Lower(c.kind) != "colorpicker" &&
                                  Lower(c.kind) != "checkbox"))
                return Fail("spinner, colorpicker or checkbox");
            if (!Word(c.name) || Peek().kind != Token::Str)
                return Fail("a control name and its label");
            c.label = Peek().text;
            ++mAt;
            // Options may be omitted or come in either order. The loop ends at a token that starts
            // no "key:" pair, which is the next control or the closing parenthesis.
            while (Peek().kind == Token::Ident && IsPunct(':', 1)) {
                std::string key = Lower(Peek().text);
                mAt += 2;
                std::unique_ptr<Expr> v;
                if (key == "type") {
                    ParameterType t;
                    if (!TypeName(t))
                        return false;
                } else if (key == "range") {
                    if (!ParsePoint(v))
                        return false;
                    // Marks limits as meaningful: range:[0,100,5] stores 0, 100 and 5 in that
                    // order.
                    c.range = true;
                    for (int i = 0; i < 3; ++i)
                        c.limits[i] = v->args[std::size_t(i)]->number;
                } else {
                    return Fail("type: or range:");
                }
            }
            d.controls.push_back(std::move(c));
        }
        ++mAt;
        Leave();
        if (!Expect(')'))
            return false;
        Leave();
        return true;
    }

    const std::vector<Token>& mTokens;
    std::string& mError;
    std::size_t mAt = 0;
    int mDepth = 0;
};

// ------------------------------------------------------------ evaluation

struct ScriptFailure
{
    std::string reason;
};

// Limits the script text quoted in a fault message: 201 bytes become the first 200 plus three
// dots. The run record keeps the full source.
std::string Shorten(const std::string& text)
{
    if (text.size() <= 200)
        return text;
    return text.substr(0, 200) + "...";
}

// Walks the parsed tree. Fail throws instead of returning; its bool type lets it close expressions
// such as "return out || Fail(error)".
class Evaluator
{
public:
    // The result is that of the last statement. When a later statement throws, the effects of
    // earlier ones stay in place.
    Value* Run(const CodeValue::Program& program)
    {
        Value* last = &undefined;
        for (const Statement& s : program.statements) {
            if (!Statement1(s, last))
                return &undefined;
        }
        return last;
    }

private:
    // Thrown, as the engine does: the text stops and its caller's handler
    // takes over.
    bool Fail(const std::string& reason) { throw ScriptError("script error: " + reason); }

    bool Statement1(const Statement& s, Value*& result)
    {
        if (s.kind == Statement::Global) {
            Value* v = nullptr;
            if (!Eval(*s.value, v))
                return false;
            // The map keeps this value beyond the pop_alloc_frame at the end of RunText, so it is
            // made permanent before it is stored.
            v->make_heap_permanent();
            Globals()[Lower(s.name)] = v;
            result = v;
            return true;
        }
        if (s.kind == Statement::Assign) {
            HostNode* node = nullptr;
            Value* v = nullptr;
            // The node is looked up first, so a missing node stops the statement before the right
            // side can have any effect.
            if (!NodeOf(*s.target, node) || !Eval(*s.value, v))
                return false;
            std::string error;
            if (!SetNodeProperty(node, s.name, v, error))
                return Fail(error);
            result = v;
            return true;
        }
        return Eval(*s.value, result);
    }

    // For uses that need an existing node, as the target of an assignment, property or method. A
    // missing node is an error here, whereas Eval turns a bare node reference into undefined.
    bool NodeOf(const Expr& e, HostNode*& node)
    {
        node = sbhost::FindNode(e.text.c_str());
        if (!node)
            return Fail("no node named " + sbhost::Quote(e.text));
        return true;
    }

    bool Eval(const Expr& e, Value*& out)
    {
        switch (e.kind) {
        case Expr::Number:
            // The lexer has limited integer literals to the 32-bit range, so the cast to int fits.
            // 7 becomes an Integer and 7.0 a Float.
            out = e.integer ? Integer::intern(int(e.number)) : Float::intern(float(e.number));
            return true;
        case Expr::Str:
            out = new String(e.text.c_str());
            return true;
        case Expr::NameLit:
            out = Name::intern(e.text.c_str());
            return true;
        case Expr::Bool:
            out = e.truth ? static_cast<Value*>(&true_value) : &false_value;
            return true;
        case Expr::NodeRef: {
            HostNode* node = sbhost::FindNode(e.text.c_str());
            // A missing node is a legitimate value here, so a script can pass or store the
            // undefined it gets.
            out = node ? static_cast<Value*>(new NodeValue(node)) : &undefined;
            return true;
        }
        case Expr::Variable: {
            // Superclasses are the engine's own globals.
            if (MAXSuperClass* superClass = FindSuperClass(e.text)) {
                // Checked before the globals, so a superclass hides a global of the same name.
                out = superClass;
                return true;
            }
            auto it = Globals().find(Lower(e.text));
            // Reading a name that was not assigned is an error rather than undefined.
            if (it == Globals().end())
                return Fail("no variable " + e.text);
            out = it->second;
            return true;
        }
        case Expr::Point: {
            double c[3];
            for (int i = 0; i < 3; ++i)
                if (!Number(*e.args[std::size_t(i)], c[i]))
                    return false;
            out = new PointValue(Point3(c[0], c[1], c[2]));
            return true;
        }
        case Expr::Matrix: {
            Matrix3 m(true);
            for (int r = 0; r < 4; ++r) {
                Value* row = nullptr;
                if (!Eval(*e.args[std::size_t(r)], row))
                    return false;
                // The cast needs no check: the parser builds matrix rows as Point expressions, and
                // those evaluate to a PointValue.
                m.row[r] = static_cast<PointValue*>(row)->point;
            }
            out = new MatrixValue(m);
            return true;
        }
        case Expr::Call:
            return Call(e, out);
        case Expr::Property: {
            std::string error;
            // The parser makes properties of variables and of node references, so what passes this
            // test is a node reference.
            if (e.target->kind == Expr::Variable) {
                Value* value = nullptr;
                if (!Eval(*e.target, value))
                    return false;
                out = GetValueProperty(value, e.text, error);
                // A null result signals failure, and the reason is then in error.
                return out || Fail(error);
            }
            HostNode* node = nullptr;
            if (!NodeOf(*e.target, node))
                return false;
            out = GetNodeProperty(node, e.text, error);
            return out || Fail(error);
        }
        case Expr::Method: {
            HostNode* node = nullptr;
            // As with assignment, a missing node is reported before any argument is evaluated.
            if (!NodeOf(*e.target, node))
                return false;
            std::vector<Value*> args;
            std::vector<std::pair<std::string, Value*>> keywords;
            if (!Arguments(e, args, keywords))
                return false;
            std::string error;
            out = CallNodeMethod(node, e.text, args, keywords, error);
            return out || Fail(error);
        }
        case Expr::Attributes:
            out = new AttributeDefinitionValue(e.definition);
            return true;
        case Expr::CustAttribAdd: {
            std::vector<Value*> args;
            std::vector<std::pair<std::string, Value*>> keywords;
            if (!Arguments(e, args, keywords))
                return false;
            std::string error;
            out = AddCustomAttribute(args, error);
            return out || Fail(error);
        }
        }
        return Fail("form not modelled");
    }

    // Accepts Integer and Float values and refuses other kinds before converting, so [1, 2.5, 3]
    // may mix the two.
    bool Number(const Expr& e, double& out)
    {
        Value* v = nullptr;
        if (!Eval(e, v))
            return false;
        if (v->Kind() != ValueKind::Integer && v->Kind() != ValueKind::Float)
            return Fail("a number expected");
        out = v->ToFloat();
        return true;
    }

    // Evaluates the positional arguments first and the keyword ones after, whatever order they
    // were written in: for "f a:(g 1) (h 2)", h runs before g.
    bool Arguments(const Expr& e, std::vector<Value*>& args, std::vector<std::pair<std::string, Value*>>& keywords)
    {
        for (const auto& a : e.args) {
            Value* v = nullptr;
            if (!Eval(*a, v))
                return false;
            args.push_back(v);
        }
        for (const auto& [key, a] : e.keywords) {
            Value* v = nullptr;
            if (!Eval(*a, v))
                return false;
            keywords.emplace_back(key, v);
        }
        return true;
    }

    bool Call(const Expr& e, Value*& out)
    {
        std::vector<Value*> args;
        std::vector<std::pair<std::string, Value*>> keywords;
        // Arguments are evaluated before the function is looked up, so their effects have happened
        // even when the name turns out to be unknown.
        if (!Arguments(e, args, keywords))
            return false;
        auto it = Primitives().find(Lower(e.text));
        // Primitives take precedence, so a registered one hides a host function of the same name.
        if (it != Primitives().end()) {
            if (!keywords.empty())
                return Fail("keyword arguments to " + e.text + " not modelled");
            out = it->second->GetFunction()(args.data(), int(args.size()));
            // A primitive may return null to mean no result; callers of Eval rely on a usable
            // pointer.
            if (!out)
                out = &undefined;
            return true;
        }
        std::string error;
        if (CallHostFunction(e.text, args, out, error))
            return true;
        // An empty error after a false return is taken as an unknown name; otherwise the host
        // function's own message is reported.
        return Fail(error.empty() ? "function " + e.text + " not modelled" : error);
    }
};

}  // namespace

// Refers to the live list, which grows with further runs and is emptied by Reset; copy the records
// that have to survive either.
const std::vector<ScriptRecord>& Records()
{
    return RecordList();
}

// Returns the printed value of the last statement. A ScriptError gives "undefined", the same text
// as a script whose value is undefined; the records tell the two apart.
std::string RunText(const std::string& text)
{
    // Opened before the stream, parser and code objects are created, so that they belong to this
    // run's frame.
    push_alloc_frame();
    std::string printed = "undefined";
    try {
        StringStream* stream = new StringStream(text.c_str());
        Parser* parser = new Parser(GetCurrentOutput());
        stream->Prepare();
        Value* code = parser->compile_all(stream);
        stream->Close();
        Value* result = static_cast<CodeValue*>(code)->Evaluate();
        // Printed before the frame is popped, because the result may belong to that frame; the
        // string outlives it.
        printed = result ? result->Print() : "undefined";
    } catch (const ScriptError&) {
    }
    pop_alloc_frame();
    return printed;
}

// Comparing this number before and after a run shows whether frame pushes and pops were balanced.
int OpenAllocFrames()
{
    return int(TheHeap().frames.size());
}

// Names come in the order of their lowered keys but in their original spelling, so "Beta" and
// "alpha" are listed as alpha, Beta.
std::vector<std::string> PrimitiveNames()
{
    std::vector<std::string> names;
    for (const auto& [key, p] : Primitives())
        names.push_back(p->GetName());
    return names;
}

// Registered primitives and superclasses stay, since their tables follow the lifetime of those
// objects.
void Reset()
{
    RecordList().clear();
    ForgetExtensionEvents();
    // Globals go before the heap is cleared, so the map holds no pointers to values the heap may
    // release.
    Globals().clear();
    TheHeap().Clear();
}

}  // namespace sbscript

// ------------------------------------------------------------- Primitive

Primitive::Primitive(const char* name, PrimitiveFunction function, int) : mName(name ? name : ""), mFunction(function)
{
    // A later primitive whose name differs just in case replaces the earlier entry.
    sbscript::Primitives()[sbscript::Lower(mName)] = this;
}

Primitive::~Primitive()
{
    auto& table = sbscript::Primitives();
    auto it = table.find(sbscript::Lower(mName));
    // Removes the entry only while it still points here. If "Foo" has replaced "foo", destroying
    // the older object must leave the newer one registered.
    if (it != table.end() && it->second == this)
        table.erase(it);
}

// ------------------------------------------------------ Parser and code

CodeValue::~CodeValue()
{
    delete program;
}

// Turns a string stream into a CodeValue that owns its parsed program. Text that cannot be lexed
// or parsed is reported to the host, printed and recorded, and then raised as a ScriptError.
Value* Parser::compile_all(CharStream* source)
{
    CodeValue* code = new CodeValue();
    StringStream* text = dynamic_cast<StringStream*>(source);
    if (!text) {
        HostCore::Get().Fault("Parser::compile_all of a stream that is no string stream");
        // This code object has no program, and Evaluate treats that as a script yielding
        // undefined.
        return code;
    }
    // Stored before lexing because the lexer refers to this string, and Evaluate later copies it
    // into the run record.
    code->source = text->Text();
    std::vector<sbscript::Token> tokens;
    std::string error;
    auto program = std::make_unique<CodeValue::Program>();
    sbscript::Lexer lexer(code->source);
    // The parser runs only on a complete token list; both stages write to the same error, so it
    // names whichever failed.
    if (!lexer.Run(tokens, error) || !sbscript::ParserCore(tokens, error).Program(*program)) {
        HostCore::Get().Fault("script not modelled: " + sbhost::Quote(sbscript::Shorten(code->source)) + " (" + error +
                              ")");
        // The output stream is optional, so it is tested before use.
        if (mErrors)
            mErrors->Print("-- script not modelled: %s\n", error.c_str());
        // Recorded here because the throw below means Evaluate is not reached for this text.
        sbscript::RecordList().push_back({code->source, "undefined", "script not modelled: " + error});
        throw ScriptError("script not modelled: " + error);
    }
    // Ownership moves to the code object once parsing has succeeded; until then the unique_ptr
    // frees a half-built program when the throw above leaves the method.
    code->program = program.release();
    return code;
}

// Adds one record whichever way the program ends: a value, a ScriptError or another exception. The
// tree is only read, so the same code object can be evaluated again.
Value* CodeValue::Evaluate()
{
    Value* result = &undefined;
    try {
        if (program)
            result = sbscript::Evaluator().Run(*program);
    } catch (const ScriptError& e) {
        sbscript::RecordList().push_back({source, "undefined", e.what()});
        // A bare throw passes on the same exception object, so the caller's handler sees the
        // original type and message.
        throw;
    } catch (...) {
        // A primitive's own exception passes through the engine as it is.
        sbscript::RecordList().push_back({source, "undefined", "exception from a primitive"});
        throw;
    }
    sbscript::RecordList().push_back({source, result->Print(), ""});
    return result;
}
