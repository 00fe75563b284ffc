// The JSON reader over every VO class. An input that starts with "{" goes to
// the reader as it stands, so that "type", "id" and "ref" are fuzzed too. Any
// other first byte picks a class: the rest of the input is read as the
// "fields" of an object of that class.
//
// Whatever the reader accepts must survive the way back: its JSON form read
// again gives the same JSON form, and so does its clone.

#include <string>

#include "FuzzSupport.h"
#include "model/JSonVO.h"
#include "util/QuorError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::Start();
    if (size == 0)
        return 0;
    std::string json;
    if (data[0] == '{') {
        json = FuzzSupport::Text(data, size);
    } else {
        const auto& classes = FuzzSupport::Classes();
        json = R"({"type":")" + classes[data[0] % classes.size()]->QualifiedNameUtf8 + R"(","id":1,"fields":)";
        json += FuzzSupport::Text(data + 1, size - 1);
        json += '}';
    }

    std::unique_ptr<TVO> vo;
    try {
        vo = TJSonVO::JSONToObject(std::string_view(json));
    } catch (const EQuorError&) {
        return 0;
    }
    if (!vo)
        return 0;

    const std::string written = TJSonVO::ObjectToJSON(*vo, TSecrets::Kept);
    std::unique_ptr<TVO> again;
    try {
        again = TJSonVO::JSONToObject(std::string_view(written));
    } catch (const EQuorError& error) {
        FuzzSupport::Fail("the reader refuses the writer's own text", error.Message());
    }
    FuzzSupport::Check(again != nullptr, "the writer's text reads back as null");
    FuzzSupport::Check(TJSonVO::ObjectToJSON(*again, TSecrets::Kept) == written,
                       "the JSON form changes on a round trip", QString::fromStdString(written));
    FuzzSupport::Check(TJSonVO::ObjectToJSON(*vo->Clone(), TSecrets::Kept) == written, "a clone writes other JSON",
                       QString::fromStdString(written));
    return 0;
}
