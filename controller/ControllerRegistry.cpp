/*
 * Holds the result accessors of TResultado, the by-name lookups of a controller class, the
 * process-wide registry of controller classes keyed by qualified name, and the throwing helpers
 * that argument conversion calls. The registry map lives inside a function, so it is built on
 * first use. Register swaps in a new class under its name but keeps the old class's dataset.
 * Require and RequireMethod turn a missing name into an EQuorError.
 */
#include "controller/ControllerRegistry.h"

#include "util/QuorError.h"

// Moving out leaves a null pointer in the same alternative, so a second take, or a take on any
// other kind of result, returns nullptr.
std::unique_ptr<TVO> TResultado::TakeObject() {
    if (auto* object = std::get_if<std::unique_ptr<TVO>>(&m_value))
        return std::move(*object);
    return nullptr;
}

std::unique_ptr<TVOList> TResultado::TakeList() {
    if (auto* list = std::get_if<std::unique_ptr<TVOList>>(&m_value))
        return std::move(*list);
    return nullptr;
}

QString TResultado::Text() const {
    if (auto* text = std::get_if<QString>(&m_value))
        return *text;
    return QString();
}

// Returns false for an empty result as well; IsFlag tells a false flag from no flag.
bool TResultado::Flag() const {
    if (auto* flag = std::get_if<bool>(&m_value))
        return *flag;
    return false;
}

const TClassMethod* TControllerClass::FindMethod(const QString& name) const {
    auto found = Methods.find(name);
    return found == Methods.end() ? nullptr : &found->second;
}

const TAssinatura* TControllerClass::FindSignature(const QString& name) const {
    auto found = Signatures.find(name);
    return found == Signatures.end() ? nullptr : &found->second;
}

const TAccess* TControllerClass::FindAccess(const QString& name) const {
    auto found = Accesses.find(name);
    return found == Accesses.end() ? nullptr : &found->second;
}

namespace {

std::map<QString, std::unique_ptr<TControllerClass>>& Controllers() {
    static std::map<QString, std::unique_ptr<TControllerClass>> controllers;
    return controllers;
}

}  // namespace

namespace TControllerRegistry {

void Register(std::unique_ptr<TControllerClass> controller) {
    // For a new name, operator[] inserts a null entry first. For a known one, the old class is
    // destroyed by the assignment below, after its dataset has been copied over.
    std::unique_ptr<TControllerClass>& entry = Controllers()[controller->QualifiedName];
    // Registering a class again keeps the dataset that a screen gave it.
    if (entry)
        controller->SetDataSet(entry->GetDataSet());
    entry = std::move(controller);
}

void Unregister(const QString& qualifiedName) {
    Controllers().erase(qualifiedName);
}

const TControllerClass* Find(const QString& qualifiedName) {
    auto found = Controllers().find(qualifiedName);
    return found == Controllers().end() ? nullptr : found->second.get();
}

const TControllerClass& Require(const QString& qualifiedName) {
    if (const TControllerClass* controller = Find(qualifiedName))
        return *controller;
    throw EQuorError(QStringLiteral("Classe de controlador não registrada: %1").arg(qualifiedName));
}

const TClassMethod& RequireMethod(const TControllerClass& controller, const QString& methodName) {
    if (const TClassMethod* method = controller.FindMethod(methodName))
        return *method;
    throw EQuorError(QStringLiteral("Método %1 não encontrado em %2").arg(methodName, controller.QualifiedName));
}

// The classes come in the map's ascending order of qualified name.
std::vector<const TControllerClass*> All() {
    std::vector<const TControllerClass*> all;
    for (const auto& [name, controller] : Controllers())
        all.push_back(controller.get());
    return all;
}

}  // namespace TControllerRegistry

namespace ControllerInvoke {

void ArgumentMismatch(const QString& method, std::size_t position, const char* expected, const TValue& given) {
    // Position is zero-based, so a failure on the first argument reads "Argumento 1".
    throw EQuorError(QStringLiteral("Argumento %1 de %2: esperado %3, recebido %4")
                         .arg(position + 1)
                         .arg(method, QLatin1String(expected), given.KindName()));
}

void CountMismatch(const QString& method, std::size_t expected, std::size_t given) {
    throw EQuorError(QStringLiteral("%1 espera %2 argumento(s) e recebeu %3").arg(method).arg(expected).arg(given));
}

}  // namespace ControllerInvoke
