#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

#include "model/VO.h"

// The JSON form of VOs, in both directions. The writer is our own because the
// text must be exact to the character (member order, number format, ids);
// the reader is RapidJSON, which keeps member order.
class TJSonVO {
public:
    // {"type":..,"id":..,"fields":{..}} with standard JSON string escaping.
    static std::string ObjectToJSON(const TVO& vo);

    // nullptr for the JSON null; otherwise the VO that the value describes.
    // An unknown "type" fails with "Internal: Cannot instantiate type <name>".
    static std::unique_ptr<TVO> JSONToObject(const rapidjson::Value& value);
    static std::unique_ptr<TVO> JSONToObject(std::string_view jsonText);
    static std::unique_ptr<TVO> JSONToObject(const QString& jsonText);

    template <class T>
    static std::unique_ptr<T> JSONToObject(const rapidjson::Value& value) {
        return Downcast<T>(JSONToObject(value));
    }
    template <class T>
    static std::unique_ptr<T> JSONToObject(std::string_view jsonText) {
        return Downcast<T>(JSONToObject(jsonText));
    }

    // Parses JSON text from outside without recursion, so hostile nesting cannot
    // exhaust the stack (the VO reader only descends into the fields it knows).
    // Throws EQuorError.
    static void Parse(rapidjson::Document& document, std::string_view jsonText);
    // ValueToText refuses values nested deeper than this.
    static constexpr int MaxNesting = 64;

    // Appends a JSON string literal (quotes included) for UTF-16 text.
    static void AppendString(std::string& out, const QString& text);
    // The compact JSON text of any parsed value, as the writer would put it.
    // A value nested deeper than MaxNesting throws EQuorError.
    static std::string ValueToText(const rapidjson::Value& value);

private:
    template <class T>
    static std::unique_ptr<T> Downcast(std::unique_ptr<TVO> vo) {
        if constexpr (std::is_same_v<T, TVO>) {
            return vo;
        } else {
            if (vo && !dynamic_cast<T*>(vo.get()))
                throw EQuorError(
                    QStringLiteral("O objeto recebido é de outra classe: %1").arg(vo->ClassInfo().QualifiedName));
            return std::unique_ptr<T>(static_cast<T*>(vo.release()));
        }
    }
};
