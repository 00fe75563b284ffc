#include "model/JSonVO.h"

#include <charconv>
#include <cstdlib>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unordered_map>

#include "util/Biblioteca.h"

namespace {

void AppendInt(std::string& out, long long value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_out(out) {}

    void WriteObject(const TVO& vo) {
        const TVOClass& info = vo.ClassInfo();
        m_out += info.JsonHead;
        AppendInt(m_out, m_nextId++);
        m_out += ",\"fields\":{";
        bool first = true;
        for (const TProperty* p : info.JsonFields) {
            if (!first)
                m_out += ',';
            first = false;
            m_out += p->JsonKey;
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
            AppendFloatGeral(m_out, static_cast<double>(p.ExtendedValue(vo)));
            break;
        case TPropertyKind::DateTime:
            AppendFloatGeral(m_out, p.DateTimeValue(vo));
            break;
        case TPropertyKind::Child:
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
    int m_nextId = 1;
};

// Numbers arrive as doubles; an Extended field takes the shortest decimal text
// of that double through strtold, so that "1.005" becomes 1.005L and not the
// binary neighbour of 1.005.
long double ExtendedFromJson(const rapidjson::Value& value) {
    if (value.IsInt64())
        return static_cast<long double>(value.GetInt64());
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value.GetDouble());
    *end = '\0';
    return std::strtold(buffer, nullptr);
}

QString FieldError(const TProperty& p, const char* expected) {
    return QStringLiteral("Campo %1: %2 esperado no JSON.").arg(p.FieldName, QLatin1String(expected));
}

class JsonReader {
public:
    std::unique_ptr<TVO> ReadObject(const rapidjson::Value& value, const TVOClass* expected) {
        if (!value.IsObject())
            throw EQuorError(QStringLiteral("Objeto JSON esperado."));
        const rapidjson::Value* type = nullptr;
        const rapidjson::Value* id = nullptr;
        const rapidjson::Value* ref = nullptr;
        const rapidjson::Value* fields = nullptr;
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

        if (ref) {
            // A second mention of an object already read. Ownership is single,
            // so the mention becomes a copy of that object.
            auto found = ref->IsInt() ? m_objectsById.find(ref->GetInt()) : m_objectsById.end();
            if (found == m_objectsById.end())
                throw EQuorError(QStringLiteral("Referência JSON desconhecida."));
            return found->second->Clone();
        }

        std::string_view typeName(type->GetString(), type->GetStringLength());
        const TVOClass* info = expected && expected->QualifiedNameUtf8 == typeName ? expected
                                                                                   : TClassRegistry::Find(typeName);
        if (!info)
            throw EQuorError(QStringLiteral("Internal: Cannot instantiate type %1")
                                 .arg(QString::fromUtf8(typeName.data(), static_cast<int>(typeName.size()))));
        if (expected && info != expected)
            throw EQuorError(QStringLiteral("%1 recebido onde se esperava %2.")
                                 .arg(info->QualifiedName, expected->QualifiedName));

        std::unique_ptr<TVO> vo = info->Create();
        if (id && id->IsInt())
            m_objectsById[id->GetInt()] = vo.get();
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
            if (!value.IsInt())
                throw EQuorError(FieldError(p, "número inteiro"));
            p.IntRef(vo) = value.GetInt();
            break;
        case TPropertyKind::String:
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
            if (!value.IsNumber())
                throw EQuorError(FieldError(p, "número"));
            p.DateTimeRef(vo) = value.GetDouble();
            break;
        case TPropertyKind::Child:
            p.Child().Set(vo, value.IsNull() ? nullptr : ReadObject(value, &p.Child().ChildClass()));
            break;
        case TPropertyKind::List:
            p.List().Set(vo, value.IsNull() ? nullptr : ReadList(p, value));
            break;
        }
    }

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
            if (array[i].IsNull())
                throw EQuorError(FieldError(p, "elemento de lista"));
            list->AddVO(ReadObject(array[i], &p.List().ElementClass()));
        }
        list->SetCapacity(static_cast<int>(array.Size()));
        return list;
    }

    std::unordered_map<int, const TVO*> m_objectsById;
};

}  // namespace

std::string TJSonVO::ObjectToJSON(const TVO& vo) {
    std::string out;
    out.reserve(512);
    JsonWriter(out).WriteObject(vo);
    return out;
}

void TJSonVO::AppendString(std::string& out, const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, data[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            AppendUtf8(out, 0xFFFD);  // a lone surrogate has no UTF-8 form
        } else {
            AppendUtf8(out, c);
        }
    }
    out += '"';
}

std::string TJSonVO::ValueToText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::unique_ptr<TVO> TJSonVO::JSONToObject(const rapidjson::Value& value) {
    if (value.IsNull())
        return nullptr;
    return JsonReader().ReadObject(value, nullptr);
}

std::unique_ptr<TVO> TJSonVO::JSONToObject(std::string_view jsonText) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(jsonText.data(), jsonText.size());
    if (document.HasParseError())
        throw EQuorError(QStringLiteral("JSON inválido: %1 (posição %2)")
                             .arg(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError())))
                             .arg(document.GetErrorOffset()));
    return JSONToObject(static_cast<const rapidjson::Value&>(document));
}

std::unique_ptr<TVO> TJSonVO::JSONToObject(const QString& jsonText) {
    const QByteArray utf8 = jsonText.toUtf8();
    return JSONToObject(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
