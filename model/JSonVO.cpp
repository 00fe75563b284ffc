/*
 * Converts value objects to and from JSON texts shaped as {"type", "id", "fields"}. A list is
 * written as an object whose FListHelper holds the count and whose FItems array is padded with
 * nulls up to the list's capacity. JsonWriter walks a TVO through its class's JsonFields and
 * numbers each object and list with one counter. JsonReader does the reverse: it creates objects
 * by type name, records them by id so that a later "ref" yields a clone, and refuses a repeated
 * object member. Parse feeds RapidJSON's raw number text through NumberConverter, and the
 * JSONToObject overloads chain text to Parse to JsonReader.
 */
#include "model/JSonVO.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <set>
#include <unordered_map>
#include <utility>

#include "util/Biblioteca.h"

namespace {

// 24 characters hold any long long (at most 20, sign included), so the conversion cannot run short
// and its error code is not read.
void AppendInt(std::string& out, long long value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Used for one top-level write. m_nextId runs across nested objects and lists, so ids are unique
// within one text: a header gets 1, its detail list 2 and the first detail 3.
class JsonWriter {
public:
    JsonWriter(std::string& out, TSecrets secrets) : m_out(out), m_blankSecrets(secrets == TSecrets::Blanked) {}

    void WriteObject(const TVO& vo) {
        const TVOClass& info = vo.ClassInfo();
        // JsonHead is the text that comes before the id number; the fields object follows the id.
        m_out += info.JsonHead;
        AppendInt(m_out, m_nextId++);
        m_out += ",\"fields\":{";
        bool first = true;
        for (const TProperty* p : info.JsonFields) {
            if (!first)
                m_out += ',';
            first = false;
            // JsonKey already holds the quoted name and the colon, so the value is appended
            // directly after it.
            m_out += p->JsonKey;
            // A secret property is written as an empty string whatever its kind, so even an
            // integer secret appears as "".
            if (p->Secret && m_blankSecrets)
                m_out += "\"\"";
            else
                WriteValue(*p, vo);
        }
        m_out += "}}";
    }

private:
    void WriteValue(const TProperty& p, const TVO& vo) {
        switch (p.Kind) {
        case TPropertyKind::Integer:
            AppendInt(m_out, p.IntValue(vo));
            break;
        case TPropertyKind::String:
            TJSonVO::AppendString(m_out, p.StringValue(vo));
            break;
        case TPropertyKind::Extended:
            // Narrowed to double on output; ExtendedFromJson rebuilds the long double from the
            // shortest decimal text of that double when reading.
            AppendFloatGeral(m_out, static_cast<double>(p.ExtendedValue(vo)));
            break;
        case TPropertyKind::DateTime:
            AppendFloatGeral(m_out, p.DateTimeValue(vo));
            break;
        case TPropertyKind::Child:
            // A missing child is written as null, and the reader sets it back to null.
            if (const TVO* child = p.Child().Get(vo))
                WriteObject(*child);
            else
                m_out += "null";
            break;
        case TPropertyKind::List:
            if (const TObjectListBase* list = p.List().Get(vo))
                WriteList(*list);
            else
                m_out += "null";
            break;
        }
    }

    // A list gets its own id from the same counter. FListHelper carries Count, and FItems has
    // Capacity entries. With count 2 and capacity 4 the array is [obj,obj,null,null], and ReadList
    // reads two items and restores capacity 4.
    void WriteList(const TObjectListBase& list) {
        m_out += "{\"type\":\"";
        m_out += list.TypeNameUtf8();
        m_out += "\",\"id\":";
        AppendInt(m_out, m_nextId++);
        m_out += ",\"fields\":{\"FOwnsObjects\":true,\"FListHelper\":[";
        AppendInt(m_out, list.Count());
        m_out += "],\"FItems\":[";
        const int count = list.Count();
        for (int i = 0; i < list.Capacity(); ++i) {
            if (i > 0)
                m_out += ',';
            if (i < count)
                WriteObject(*list.ItemAt(i));
            else
                m_out += "null";
        }
        m_out += "]}}";
    }

    std::string& m_out;
    const bool m_blankSecrets;
    int m_nextId = 1;
};

// Numbers arrive as doubles; an Extended field takes the shortest decimal text
// of that double, so that "1.005" becomes 1.005L and not the binary neighbour of
// 1.005. The digits (at most 17) and the power of ten are both exact in 80-bit
// precision, so one multiplication or division gives the correctly rounded
// value, as strtold would, at a fraction of its cost.
long double ExtendedFromJson(const rapidjson::Value& value) {
    // An integer parse keeps its exact value and skips the decimal path.
    if (value.IsInt64())
        return static_cast<long double>(value.GetInt64());
    char buffer[40];
    // Scientific form with no precision gives the shortest text that reads back as the same
    // double, e.g. 1.005 becomes "1.005e+00". One byte is held back for the terminator.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value.GetDouble(), std::chars_format::scientific);
    *end = '\0';
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    unsigned long long digits = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    // Collects every digit into one integer and counts those after the point. "1.005e+00" gives
    // digits 1005 and fractionDigits 3.
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        if (afterPoint)
            ++fractionDigits;
    }
    // The written exponent less the fraction digits. In the example 0 - 3 = -3, so the result is
    // 1005 / 10^3.
    const int exponent = (*p == 'e' ? std::atoi(p + 1) : 0) - fractionDigits;
    // 10^27 is 5^27 times 2^27, and 5^27 is below 2^64, so it fits a 64-bit significand; 5^28 does
    // not.
    if (exponent < -27 || exponent > 27)
        return std::strtold(buffer, nullptr);  // beyond the exact powers of ten
    long double power = 1;
    // Every intermediate power is also exact, so repeated multiplication adds no rounding.
    for (int i = 0; i < std::abs(exponent); ++i)
        power *= 10;
    const long double magnitude = exponent < 0 ? digits / power : digits * power;
    return negative ? -magnitude : magnitude;
}

// Message naming the field and the kind of JSON value it needed.
QString FieldError(const TProperty& p, const char* expected) {
    return QStringLiteral("Campo %1: %2 esperado no JSON.").arg(p.FieldName, QLatin1String(expected));
}

// Used for one top-level read. The pointers in m_objectsById are owned by the objects and lists
// being built, so they stay valid only while those results live.
class JsonReader {
public:
    std::unique_ptr<TVO> ReadObject(const rapidjson::Value& value, const TVOClass* expected) {
        if (!value.IsObject())
            throw EQuorError(QStringLiteral("Objeto JSON esperado."));
        const rapidjson::Value* type = nullptr;
        const rapidjson::Value* id = nullptr;
        const rapidjson::Value* ref = nullptr;
        const rapidjson::Value* fields = nullptr;
        // Members are scanned once. Unknown names are ignored, and a repeated name keeps its last
        // value.
        for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
            std::string_view name(m->name.GetString(), m->name.GetStringLength());
            if (name == "type")
                type = &m->value;
            else if (name == "id")
                id = &m->value;
            else if (name == "ref")
                ref = &m->value;
            else if (name == "fields")
                fields = &m->value;
        }
        if (!type || !type->IsString())
            throw EQuorError(QStringLiteral("Objeto JSON sem \"type\"."));

        // "type" is still required on a reference. An object is recorded before its fields are
        // read, so a ref to an enclosing object clones it as filled so far.
        if (ref) {
            // A second mention of an object already read. Ownership is single,
            // so the mention becomes a copy of that object.
            auto found = ref->IsInt() ? m_objectsById.find(ref->GetInt()) : m_objectsById.end();
            if (found == m_objectsById.end())
                throw EQuorError(QStringLiteral("Referência JSON desconhecida."));
            return found->second->Clone();
        }

        std::string_view typeName(type->GetString(), type->GetStringLength());
        // When the type is the expected one, the registry lookup is skipped.
        const TVOClass* info =
            expected && expected->QualifiedNameUtf8 == typeName ? expected : TClassRegistry::Find(typeName);
        if (!info)
            throw EQuorError(QStringLiteral("Internal: Cannot instantiate type %1")
                                 .arg(QString::fromUtf8(typeName.data(), static_cast<int>(typeName.size()))));
        // The pointer comparison demands exactly the expected class, so any other registered class
        // is refused, subclasses included.
        if (expected && info != expected)
            throw EQuorError(
                QStringLiteral("%1 recebido onde se esperava %2.").arg(info->QualifiedName, expected->QualifiedName));

        std::unique_ptr<TVO> vo = info->Create();
        // A non-integer id is not recorded. A repeated id replaces the earlier entry, so later
        // refs clone the newer object.
        if (id && id->IsInt())
            m_objectsById[id->GetInt()] = vo.get();
        // Without "fields" the object keeps the defaults Create gave it.
        if (fields) {
            if (!fields->IsObject())
                throw EQuorError(QStringLiteral("\"fields\" deve ser um objeto JSON."));
            ReadFields(*info, *fields, *vo);
        }
        return vo;
    }

private:
    void ReadFields(const TVOClass& info, const rapidjson::Value& fields, TVO& vo) {
        // Members normally come in the class's own field order: try the
        // expected position first and search only when it does not match.
        std::size_t position = 0;
        for (auto m = fields.MemberBegin(); m != fields.MemberEnd(); ++m, ++position) {
            std::string_view name(m->name.GetString(), m->name.GetStringLength());
            const TProperty* p = nullptr;
            if (position < info.JsonFields.size()) {
                const std::string& key = info.JsonFields[position]->JsonKey;
                // Keys have the form "name": (the name plus three characters), so "Id" matches the
                // five-character key "Id": at offset 1. The position counts every member, so one
                // extra member sends all later ones to FindField.
                if (key.size() == name.size() + 3 && std::string_view(key).substr(1, name.size()) == name)
                    p = info.JsonFields[position];
            }
            if (!p)
                p = info.FindField(name);
            if (p)  // members that name no field are ignored
                ReadValue(*p, m->value, vo);
        }
    }

    void ReadValue(const TProperty& p, const rapidjson::Value& value, TVO& vo) {
        switch (p.Kind) {
        case TPropertyKind::Integer:
            // Only a value that fits int: 3.0, or a number past 32 bits, is rejected.
            if (!value.IsInt())
                throw EQuorError(FieldError(p, "número inteiro"));
            p.IntRef(vo) = value.GetInt();
            break;
        case TPropertyKind::String:
            // Null clears the string, while any other non-string value is an error.
            if (value.IsString())
                p.StringRef(vo) = QString::fromUtf8(value.GetString(), static_cast<int>(value.GetStringLength()));
            else if (value.IsNull())
                p.StringRef(vo).clear();
            else
                throw EQuorError(FieldError(p, "texto"));
            break;
        case TPropertyKind::Extended:
            if (!value.IsNumber())
                throw EQuorError(FieldError(p, "número"));
            p.ExtendedRef(vo) = ExtendedFromJson(value);
            break;
        case TPropertyKind::DateTime:
            // Any number is accepted, integers included; GetDouble converts it.
            if (!value.IsNumber())
                throw EQuorError(FieldError(p, "número"));
            p.DateTimeRef(vo) = value.GetDouble();
            break;
        case TPropertyKind::Child:
            // Checked before Set, so a repeated member throws before the first value, which refs
            // may point into, is replaced.
            ReadOnce(p, vo);
            p.Child().Set(vo, value.IsNull() ? nullptr : ReadObject(value, &p.Child().ChildClass()));
            break;
        case TPropertyKind::List:
            ReadOnce(p, vo);
            p.List().Set(vo, value.IsNull() ? nullptr : ReadList(p, value));
            break;
        }
    }

    // A list object without "fields" or without an FItems array gives an empty list, not an error.
    // The count in FListHelper[0] caps how many items are read; a missing or negative count reads
    // the whole array.
    std::unique_ptr<TObjectListBase> ReadList(const TProperty& p, const rapidjson::Value& value) {
        if (!value.IsObject())
            throw EQuorError(FieldError(p, "lista"));
        std::unique_ptr<TObjectListBase> list = p.List().NewList();
        auto fields = value.FindMember("fields");
        if (fields == value.MemberEnd() || !fields->value.IsObject())
            return list;
        int count = -1;
        auto helper = fields->value.FindMember("FListHelper");
        if (helper != fields->value.MemberEnd() && helper->value.IsArray() && !helper->value.Empty() &&
            helper->value[0].IsInt())
            count = helper->value[0].GetInt();
        auto items = fields->value.FindMember("FItems");
        if (items == fields->value.MemberEnd() || !items->value.IsArray())
            return list;
        const rapidjson::Value& array = items->value;
        const int limit = count < 0 ? static_cast<int>(array.Size()) : std::min<int>(count, array.Size());
        for (int i = 0; i < limit; ++i) {
            // A null within the first count entries is an error; nulls past the count are padding
            // and are never read.
            if (array[i].IsNull())
                throw EQuorError(FieldError(p, "elemento de lista"));
            list->AddVO(ReadObject(array[i], &p.List().ElementClass()));
        }
        // Capacity comes back from the array length, which is never less than the number of items
        // read, so writing the list again gives the same padding.
        list->SetCapacity(static_cast<int>(array.Size()));
        return list;
    }

    // A member named twice would free the objects read for its first mention,
    // which a later "ref" may still name: an object or list field is read once.
    void ReadOnce(const TProperty& p, const TVO& vo) {
        // The key is object plus property, so the same property on different objects is allowed.
        if (!m_objectFieldsRead.emplace(&vo, &p).second)
            throw EQuorError(QStringLiteral("Campo %1 repetido no JSON.").arg(p.FieldName));
    }

    // Id from the text mapped to the object created for it during this read.
    std::unordered_map<int, const TVO*> m_objectsById;
    // The (object, property) pairs already read for Child and List properties.
    std::set<std::pair<const TVO*, const TProperty*>> m_objectFieldsRead;
};

}  // namespace

std::string TJSonVO::ObjectToJSON(const TVO& vo, TSecrets secrets) {
    // Texts of one kind of object have much the same size from call to call:
    // start from the last size, so a large sale is not grown step by step.
    thread_local std::size_t t_lastSize = 512;
    std::string out;
    out.reserve(t_lastSize);
    JsonWriter(out, secrets).WriteObject(vo);
    // The next call reserves one eighth above this size, never less than 512. An 8000-byte text
    // makes the next call reserve 9000. The size is kept per thread, so threads never share it.
    t_lastSize = std::max<std::size_t>(512, out.size() + out.size() / 8);
    return out;
}

// Appends the text as a quoted JSON string in UTF-8, escaping quotes, backslashes and control
// characters.
void TJSonVO::AppendString(std::string& out, const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    // Write straight into the string: at most six bytes per UTF-16 unit ("\u00XX"),
    // then cut back to what was written.
    const std::size_t start = out.size();
    // Six bytes per unit is the worst case, since a BMP character needs at most 3 bytes and a
    // surrogate pair needs 4 bytes for 2 units; the 2 is for the quotes.
    out.resize(start + static_cast<std::size_t>(size) * 6 + 2);
    char* p = out.data() + start;
    *p++ = '"';
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        // Printable ASCII, 0x7F included, is copied as it is.
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *p++ = static_cast<char>(c);
            continue;
        }
        char32_t code = c;
        switch (c) {
        case '"':
            *p++ = '\\';
            *p++ = '"';
            continue;
        case '\\':
            *p++ = '\\';
            *p++ = '\\';
            continue;
        case '\b':
            *p++ = '\\';
            *p++ = 'b';
            continue;
        case '\f':
            *p++ = '\\';
            *p++ = 'f';
            continue;
        case '\n':
            *p++ = '\\';
            *p++ = 'n';
            continue;
        case '\r':
            *p++ = '\\';
            *p++ = 'r';
            continue;
        case '\t':
            *p++ = '\\';
            *p++ = 't';
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            *p++ = '\\';
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0xF];
            continue;
        }
        // A valid pair becomes one code point of four UTF-8 bytes, and the low unit is skipped.
        if (QChar::isHighSurrogate(c) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, data[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            code = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        // Code is at least 0x80 here, since ASCII was handled above. For example U+00E9 becomes C3
        // A9.
        if (code < 0x800) {
            *p++ = static_cast<char>(0xC0 | (code >> 6));
            *p++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (code >> 12));
            *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (code >> 18));
            *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    *p++ = '"';
    // Cuts off the unused part of the reserve.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

namespace {

// Whether a value nests deeper than the limit; the walk stops at the limit,
// so its own depth is bounded.
bool NestsDeeperThan(const rapidjson::Value& value, int limit) {
    // Each level down costs one from the limit, scalars included: [[1]] nests deeper than 1,
    // because the 1 is reached with limit -1.
    if (limit < 0)
        return true;
    if (value.IsArray()) {
        for (const auto& element : value.GetArray()) {
            if (NestsDeeperThan(element, limit - 1))
                return true;
        }
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            if (NestsDeeperThan(member.value, limit - 1))
                return true;
        }
    }
    return false;
}

// Whether a number that std::from_chars found out of range is too large for a
// double rather than too small: the power of ten of its first significant digit.
bool TooLarge(const char* p, const char* end) {
    if (*p == '-')
        ++p;
    long long digitsBefore = 0;  // integer digits from the first significant one
    long long zerosAfter = 0;    // zeros after the point before the first significant digit
    bool point = false;
    bool significant = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
        } else if (!significant && *p == '0') {
            zerosAfter += point ? 1 : 0;
        } else {
            significant = true;
            digitsBefore += point ? 0 : 1;
        }
    }
    long long exponent = 0;
    if (p < end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // Stops gathering digits past a billion, so a huge exponent cannot overflow; the sign
        // alone then decides.
        for (; p < end && exponent < 1'000'000'000; ++p)
            exponent = exponent * 10 + (*p - '0');
        exponent = negative ? -exponent : exponent;
    }
    return significant && (digitsBefore > 0 ? digitsBefore - 1 : -zerosAfter - 1) + exponent > 0;
}

// Passes the parse events on to the document, converting numbers itself:
// RapidJSON 1.1.0's full-precision conversion reads a zero with a large
// exponent ("0e308", "0.000e100") as some other number. std::from_chars rounds
// correctly; an integer gets the narrowest kind that RapidJSON would give it.
template <class Handler>
class NumberConverter {
public:
    explicit NumberConverter(Handler& handler) : m_handler(handler) {}

    bool Null() { return m_handler.Null(); }
    bool Bool(bool b) { return m_handler.Bool(b); }
    bool Int(int i) { return m_handler.Int(i); }
    bool Uint(unsigned i) { return m_handler.Uint(i); }
    bool Int64(int64_t i) { return m_handler.Int64(i); }
    bool Uint64(uint64_t i) { return m_handler.Uint64(i); }
    bool Double(double d) { return m_handler.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_handler.String(text, length, copy);
    }
    bool StartObject() { return m_handler.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_handler.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return m_handler.EndObject(members); }
    bool StartArray() { return m_handler.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return m_handler.EndArray(elements); }

    // The number as written, already checked against the JSON grammar.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        // Without a point or exponent the text is an integer. A negative value that fits int64
        // becomes Int, or Int64 below INT32_MIN; any other value becomes Uint up to UINT32_MAX,
        // otherwise Uint64.
        if (std::none_of(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
            if (*text == '-') {
                int64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc())
                    return value >= INT32_MIN ? m_handler.Int(static_cast<int>(value)) : m_handler.Int64(value);
            } else {
                uint64_t value = 0;
                if (std::from_chars(text, end, value).ec == std::errc())
                    return value <= UINT32_MAX ? m_handler.Uint(static_cast<unsigned>(value)) : m_handler.Uint64(value);
            }
            // past 64 bits: a double, as RapidJSON reads it
        }
        double value = 0;
        // Out of range: a number too large ends the parse, and one too small becomes a zero with
        // its sign kept.
        if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
            if (TooLarge(text, end))
                return false;  // the parse fails
            value = *text == '-' ? -0.0 : 0.0;
        }
        return m_handler.Double(value);
    }

private:
    Handler& m_handler;
};

}  // namespace

std::string TJSonVO::ValueToText(const rapidjson::Value& value) {
    // Checked first so that the Writer's walk of the value is bounded by MaxNesting levels.
    if (NestsDeeperThan(value, MaxNesting))
        throw EQuorError(QStringLiteral("JSON inválido: aninhamento acima de %1 níveis").arg(MaxNesting));
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Null gives no object. Otherwise no class is expected, so any registered type is read.
std::unique_ptr<TVO> TJSonVO::JSONToObject(const rapidjson::Value& value) {
    if (value.IsNull())
        return nullptr;
    return JsonReader().ReadObject(value, nullptr);
}

void TJSonVO::Parse(rapidjson::Document& document, std::string_view jsonText) {
    rapidjson::Reader reader;
    rapidjson::MemoryStream memory(jsonText.data(), jsonText.size());
    // This UTF-8 stream skips a leading byte order mark.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    rapidjson::ParseResult result;
    auto generator = [&](rapidjson::Document& handler) {
        NumberConverter<rapidjson::Document> converter(handler);
        result =
            reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag>(stream, converter);
        return !result.IsError();
    };
    // Populate leaves the document unchanged when the generator fails, so it is cleared first, so
    // a failed parse never leaves earlier content behind.
    document.SetNull();
    document.Populate(generator);
    if (result.IsError())
        throw EQuorError(QStringLiteral("JSON inválido: %1 (posição %2)")
                             .arg(result.Code() == rapidjson::kParseErrorTermination
                                      ? QStringLiteral("número grande demais")
                                      : QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                             .arg(result.Offset()));
}

std::unique_ptr<TVO> TJSonVO::JSONToObject(std::string_view jsonText) {
    rapidjson::Document document;
    Parse(document, jsonText);
    // The document lives only for this call; the object's strings are read into QString values.
    return JSONToObject(static_cast<const rapidjson::Value&>(document));
}

std::unique_ptr<TVO> TJSonVO::JSONToObject(const QString& jsonText) {
    // The UTF-8 copy stays alive for the whole inner call that reads it through the view.
    const QByteArray utf8 = jsonText.toUtf8();
    return JSONToObject(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
