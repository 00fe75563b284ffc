// No secret leaves on the wire: every registered class is walked with its
// secrets filled at every depth, and no network form of it carries one.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "controller/RestProtocol.h"
#include "model/JSonVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "support/VOFill.h"

namespace {

using namespace RestProtocol;

// Calls visit for every secret property of vo and of everything it holds, at any depth.
void ForEachSecret(TVO& vo, const std::function<void(const TProperty&, TVO&)>& visit) {
    for (const TProperty& p : vo.ClassInfo().Properties) {
        if (p.Secret) {
            visit(p, vo);
        } else if (p.Kind == TPropertyKind::Child) {
            if (TVO* child = p.Child().Get(vo))
                ForEachSecret(*child, visit);
        } else if (p.Kind == TPropertyKind::List) {
            if (const TObjectListBase* list = p.List().Get(vo)) {
                for (int i = 0; i < list->Count(); ++i)
                    ForEachSecret(*list->ItemAt(i), visit);
            }
        }
    }
}

// Gives every secret a value of its own; the values given.
QStringList FillSecrets(TVO& vo) {
    QStringList given;
    ForEachSecret(vo, [&](const TProperty& p, TVO& owner) {
        p.StringRef(owner) = QStringLiteral("<segredo %1 %2>").arg(p.Name).arg(given.size());
        given << p.StringValue(owner);
    });
    return given;
}

// The same object with every secret blank.
std::unique_ptr<TVO> Blanked(const TVO& vo) {
    std::unique_ptr<TVO> copy = vo.Clone();
    ForEachSecret(*copy, [](const TProperty& p, TVO& owner) { p.StringRef(owner).clear(); });
    return copy;
}

int Occurrences(const QByteArray& text, const QStringList& secrets) {
    int found = 0;
    for (const QString& secret : secrets)
        found += text.count(secret.toUtf8());
    return found;
}

class EveryClassOnTheWire : public ::testing::TestWithParam<const TVOClass*> {};

TEST_P(EveryClassOnTheWire, CarriesNoSecret) {
    const TVOClass& info = *GetParam();
    std::unique_ptr<TVO> vo = info.Create();
    FillVO(*vo, 3);
    const QStringList secrets = FillSecrets(*vo);
    const std::string local = vo->ToJSON();
    const std::string blank = Blanked(*vo)->ToJSON();

    // The local form keeps them, and so does a request that sets a password.
    EXPECT_EQ(Occurrences(QByteArray::fromStdString(local), secrets), secrets.size());
    EXPECT_EQ(RequestBody(*vo, TSecrets::Kept).toStdString(), local);

    // Requests and answers: not one secret, and everything else as it was.
    EXPECT_EQ(RequestBody(*vo).toStdString(), blank);
    EXPECT_EQ(WriteObjectAnswer(vo.get()).toStdString(), R"({"result":[[)" + blank + "]]}");
    TVOList list;
    list.AddVO(vo->Clone());
    list.AddVO(vo->Clone());
    const QByteArray listAnswer = WriteListAnswer(list);
    EXPECT_EQ(Occurrences(listAnswer, secrets), 0);
    TVOList read;
    TRestAnswer(listAnswer).AppendObjects(read);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.ItemAt(1)->ToJSON(), blank);
}

std::string ClassName(const ::testing::TestParamInfo<const TVOClass*>& info) {
    std::string name = info.param->QualifiedNameUtf8;
    return name.substr(name.find('.') + 1);
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryClassOnTheWire, ::testing::ValuesIn(TClassRegistry::All()), ClassName);

// The walk above reaches secrets at the top, in a child and in a grandchild.
TEST(SecretsOnTheWire, TheWalkReachesSecretsAtEveryDepth) {
    const struct {
        const TVOClass& info;
        int secrets;
    } cases[] = {
        {TNfeConfiguracaoVO::StaticClassInfo(), 3},
        {TNfceOperadorVO::StaticClassInfo(), 1},
        {TNfceMovimentoVO::StaticClassInfo(), 2},  // the operator and the manager
    };
    for (const auto& tc : cases) {
        std::unique_ptr<TVO> vo = tc.info.Create();
        FillVO(*vo, 3);
        const QStringList secrets = FillSecrets(*vo);
        EXPECT_EQ(secrets.size(), tc.secrets) << tc.info.QualifiedNameUtf8;
        EXPECT_EQ(Occurrences(WriteObjectAnswer(vo.get()), secrets), 0) << tc.info.QualifiedNameUtf8;
    }
}

}  // namespace
