/*
 * Walks a VO's reflected properties and writes a value into each one according to its kind,
 * recursing into children and list elements while depth lasts.
 */
#include "support/VOFill.h"

void FillVO(TVO& vo, int depth) {
    // seed restarts at 1 on every call and rises before each property. The first property gets
    // Integer 14, String "v2 …", Extended 2.125 or DateTime 45002.75.
    int seed = 1;
    for (const TProperty& p : vo.ClassInfo().Properties) {
        ++seed;
        switch (p.Kind) {
        case TPropertyKind::Integer:
            p.IntRef(vo) = seed * 7;
            break;
        case TPropertyKind::String:
            // The quote, the backslash and the non-ASCII letters test the escaping of text in a
            // round trip.
            p.StringRef(vo) = QStringLiteral("v%1 \"aspas\" \\ Ação").arg(seed);
            break;
        case TPropertyKind::Extended:
            p.ExtendedRef(vo) = seed + 0.125L;
            break;
        case TPropertyKind::DateTime:
            p.DateTimeRef(vo) = 45000 + seed + 0.75;
            break;
        case TPropertyKind::Child:
            // At depth 0, child and list properties keep their defaults.
            if (depth > 0) {
                std::unique_ptr<TVO> child = p.Child().ChildClass().Create();
                FillVO(*child, depth - 1);
                p.Child().Set(vo, std::move(child));
            }
            break;
        case TPropertyKind::List:
            if (depth > 0) {
                std::unique_ptr<TObjectListBase> list = p.List().NewList();
                // Each list gets two elements.
                for (int i = 0; i < 2; ++i) {
                    std::unique_ptr<TVO> item = p.List().ElementClass().Create();
                    FillVO(*item, depth - 1);
                    list->AddVO(std::move(item));
                }
                p.List().Set(vo, std::move(list));
            }
            break;
        }
    }
}
