/*
 * Runs a parameterized suite over each class in TClassRegistry::All(). For every class it checks
 * the entity, table and key rules, the uniqueness of field names and plain column names, and that
 * both new and filled objects survive JSON round trips and Clone. Separate tests pin the
 * registry's size and its lookup by qualified name, and the exact set of secret properties. They
 * also check that the blanked JSON form empties only secret values, and that the builder refuses
 * to mark a non-text property secret. FillVO is relied on to give every scalar field a value
 * different from a new object's default.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <cstring>

#include "ModelPrinters.h"
#include "model/JSonVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "support/VOFill.h"

// Checks every registered VO class against the rules that the mapper and the
// JSON form rely on, driven by the registry rather than class by class.
namespace {

// Each parameter points to a registry entry; the INSTANTIATE line below creates one test instance
// per registered class.
class EveryClass : public ::testing::TestWithParam<const TVOClass*> {};

// The objects that only travel between the server and the tills (an answer, not a row): no table.
const QSet<QString> kTransferObjects = {QStringLiteral("SituacaoAutorizadorVO.TSituacaoAutorizadorVO")};

// Transfer objects skip the table check but must still be entities. Every other class needs
// exactly one key property, named Id, mapped to field ID, of integer kind and carrying a
// TGeneratedValue with strategy sAuto.
TEST_P(EveryClass, HasEntityTableAndOneGeneratedKey) {
    const TVOClass& info = *GetParam();
    EXPECT_TRUE(info.Entity);
    if (kTransferObjects.contains(info.QualifiedName)) {
        EXPECT_FALSE(info.Table);
        return;
    }
    ASSERT_TRUE(info.Table);
    EXPECT_FALSE(info.Table->Name().isEmpty());

    int keys = 0;
    for (const TProperty& p : info.Properties) {
        if (!p.Id)
            continue;
        ++keys;
        EXPECT_EQ(p.Id->NameField(), "ID");
        EXPECT_EQ(p.Name, "Id");
        EXPECT_EQ(p.Kind, TPropertyKind::Integer);
        bool generated = false;
        // generated ends up holding the result for the last TGeneratedValue in the list, so a
        // later one with another strategy turns it false.
        for (const auto& attribute : p.Attributes) {
            if (auto g = dynamic_cast<const TGeneratedValue*>(attribute.get()))
                generated = g->Strategy() == sAuto;
        }
        EXPECT_TRUE(generated);
    }
    EXPECT_EQ(keys, 1);
}

TEST_P(EveryClass, PlainColumnsAndFieldsAreUnique) {
    const TVOClass& info = *GetParam();
    QSet<QString> columns;
    QSet<QString> fields;
    for (const TProperty& p : info.Properties) {
        EXPECT_FALSE(fields.contains(p.FieldName)) << p.FieldName.toStdString();
        fields.insert(p.FieldName);
        // Only plain columns must be unique; display columns are kept out of the set.
        if (p.Column && !p.ColumnDisplay) {
            EXPECT_FALSE(columns.contains(p.Column->Name())) << p.Column->Name().toStdString();
            columns.insert(p.Column->Name());
        }
        // Children and lists say where their rows come from.
        if (p.Kind == TPropertyKind::List) {
            EXPECT_TRUE(p.ManyValued) << p.Name.toStdString();
        }
    }
    // Each property must have exactly one JSON field entry, so a property missing from the JSON
    // map makes the sizes differ.
    EXPECT_EQ(info.JsonFields.size(), info.Properties.size());
}

// A new object's text must parse back to the very same TVOClass instance and serialize to
// identical text.
TEST_P(EveryClass, NewObjectSurvivesTheJsonRoundTrip) {
    const TVOClass& info = *GetParam();
    std::unique_ptr<TVO> vo = info.Create();
    const std::string text = vo->ToJSON();
    std::unique_ptr<TVO> back = TJSonVO::JSONToObject(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(&back->ClassInfo(), &info);
    EXPECT_EQ(back->ToJSON(), text);
}

// Filling makes the round trip compare real values, and Clone must reproduce the same text as
// well.
TEST_P(EveryClass, FilledObjectKeepsEveryFieldThroughJsonAndClone) {
    const TVOClass& info = *GetParam();
    std::unique_ptr<TVO> vo = info.Create();
    FillVO(*vo);
    const std::string text = vo->ToJSON();
    std::unique_ptr<TVO> back = TJSonVO::JSONToObject(text);
    EXPECT_EQ(back->ToJSON(), text);
    EXPECT_EQ(vo->Clone()->ToJSON(), text);
    // A filled object differs from a new one in every scalar field.
    std::unique_ptr<TVO> fresh = info.Create();
    // Child and list kinds are skipped; only scalar values are compared with a new object.
    for (const TProperty& p : info.Properties) {
        if (p.Kind != TPropertyKind::Child && p.Kind != TPropertyKind::List) {
            EXPECT_NE(p.Value(*back), p.Value(*fresh)) << p.Name.toStdString();
        }
    }
}

// Test names drop the unit prefix: "NfceOperadorVO.TNfceOperadorVO" becomes "TNfceOperadorVO".
// With no dot, find gives npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string ClassName(const ::testing::TestParamInfo<const TVOClass*>& info) {
    std::string name = info.param->QualifiedNameUtf8;
    return name.substr(name.find('.') + 1);
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryClass, ::testing::ValuesIn(TClassRegistry::All()), ClassName);

TEST(ClassRegistry, HoldsEveryVOClass) {
    // The count is fixed, so adding or removing a VO class means updating it.
    EXPECT_EQ(TClassRegistry::All().size(), 66u);
    EXPECT_TRUE(TClassRegistry::Find(QStringLiteral("NfceOperadorVO.TNfceOperadorVO")));
    // Find needs the full qualified name; the bare class name is not found.
    EXPECT_FALSE(TClassRegistry::Find(QStringLiteral("TNfceOperadorVO")));
}

// The passwords, and nothing else, are secret.
TEST(ClassRegistry, SecretsAreThePasswords) {
    // Each secret is keyed by qualified class name plus property name, so the same property name
    // in two classes counts twice.
    QSet<QString> secrets;
    for (const TVOClass* info : TClassRegistry::All()) {
        for (const TProperty& p : info->Properties) {
            if (p.Secret)
                secrets << info->QualifiedName + QLatin1Char('.') + p.Name;
        }
    }
    EXPECT_EQ(secrets, QSet<QString>({"NfceOperadorVO.TNfceOperadorVO.Senha",
                                      "NfeConfiguracaoVO.TNfeConfiguracaoVO.CertificadoDigitalSenha",
                                      "NfeConfiguracaoVO.TNfeConfiguracaoVO.WebserviceProxySenha",
                                      "NfeConfiguracaoVO.TNfeConfiguracaoVO.EmailSenha"}));
}

// The blanked form differs from the local one only in the secrets' values.
TEST(ClassRegistry, BlankedFormEmptiesOnlyTheSecrets) {
    TNfeConfiguracaoVO configuracao;
    FillVO(configuracao);
    configuracao.CertificadoDigitalSenha = QStringLiteral("certificado");
    configuracao.WebserviceProxySenha = QStringLiteral("proxy");
    configuracao.EmailSenha = QStringLiteral("email");
    // ObjectToJSON without a mode must equal ToJSON, which is the local form that keeps secrets.
    const std::string local = TJSonVO::ObjectToJSON(configuracao);
    EXPECT_EQ(local, configuracao.ToJSON());
    std::string expected = local;
    // The three values differ from each other, so each find lands on its own field. Each one is
    // replaced by an empty JSON string, giving the text expected from the blanked form.
    for (const char* secret : {"\"certificado\"", "\"proxy\"", "\"email\""}) {
        const std::size_t at = expected.find(secret);
        ASSERT_NE(at, std::string::npos) << secret;
        expected.replace(at, std::strlen(secret), "\"\"");
    }
    EXPECT_EQ(TJSonVO::ObjectToJSON(configuracao, TSecrets::Blanked), expected);
}

TEST(ClassRegistry, OnlyATextCanBeSecret) {
    TVOClassBuilder<TNfeConfiguracaoVO> builder("Teste.TTeste");
    // Id is not text, so Secret throws EQuorError; EmailSenha is a string and is accepted.
    EXPECT_THROW(builder.Property("Id", &TNfeConfiguracaoVO::Id).Secret(), EQuorError);
    EXPECT_NO_THROW(builder.Property("EmailSenha", &TNfeConfiguracaoVO::EmailSenha).Secret());
}

}  // namespace
