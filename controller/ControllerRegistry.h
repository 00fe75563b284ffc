#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "controller/AccessRights.h"
#include "controller/Value.h"
#include "model/VO.h"

class MemTable;

// What a class operation gives back when it is invoked by name: nothing, a
// VO, a list of VOs, a text or a flag. Objects and lists belong to the taker.
class TResultado {
public:
    TResultado() = default;
    TResultado(std::unique_ptr<TVO> object) : m_value(std::move(object)) {}
    TResultado(std::unique_ptr<TVOList> list) : m_value(std::move(list)) {}
    TResultado(QString text) : m_value(std::move(text)) {}
    TResultado(bool flag) : m_value(flag) {}

    std::unique_ptr<TVO> TakeObject();
    std::unique_ptr<TVOList> TakeList();
    QString Text() const;
    bool Flag() const;
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsFlag() const { return std::holds_alternative<bool>(m_value); }

private:
    std::variant<std::monostate, std::unique_ptr<TVO>, std::unique_ptr<TVOList>, QString, bool> m_value;
};

// A class operation reached by name: it checks the count and the kinds of its
// arguments before it calls the typed function, so a call that does not fit
// fails with a message instead of crashing.
using TClassMethod = std::function<TResultado(const TParametros&)>;

// The kind of one declared argument of a class operation. The application
// server reads the signature to type the texts of a URL before the call, and
// to read a missing trailing text as empty (an empty text leaves no position
// in the parameter segment).
enum class TTipoArgumento { Texto, Inteiro, Logico, Objeto, Lista };
using TAssinatura = std::vector<TTipoArgumento>;

// A controller class as the dispatcher sees it: its qualified name, its named
// class operations and its class-level dataset.
class TControllerClass {
public:
    QString QualifiedName;
    std::map<QString, TClassMethod> Methods;

    // The declared argument kinds of each operation, in order.
    std::map<QString, TAssinatura> Signatures;
    // Who may call each operation through the server, and whether it writes.
    std::map<QString, TAccess> Accesses;

    const TClassMethod* FindMethod(const QString& name) const;
    bool HasMethod(const QString& name) const { return FindMethod(name) != nullptr; }
    const TAssinatura* FindSignature(const QString& name) const;
    const TAccess* FindAccess(const QString& name) const;

    // The dataset into which list results are delivered; none by default.
    MemTable* GetDataSet() const { return m_dataSet; }
    void SetDataSet(MemTable* dataSet) const { m_dataSet = dataSet; }

private:
    mutable MemTable* m_dataSet = nullptr;
};

namespace TControllerRegistry {
// Filled once at start-up; read-only afterwards.
void Register(std::unique_ptr<TControllerClass> controller);
void Unregister(const QString& qualifiedName);
const TControllerClass* Find(const QString& qualifiedName);
// Both lookups fail with a message naming what was not found.
const TControllerClass& Require(const QString& qualifiedName);
const TClassMethod& RequireMethod(const TControllerClass& controller, const QString& methodName);
std::vector<const TControllerClass*> All();
}  // namespace TControllerRegistry

namespace ControllerInvoke {

[[noreturn]] void ArgumentMismatch(const QString& method, std::size_t position, const char* expected,
                                   const TValue& given);
[[noreturn]] void CountMismatch(const QString& method, std::size_t expected, std::size_t given);

template <class A>
struct Argument;

template <>
struct Argument<QString> {
    static QString From(const TValue& value, const QString& method, std::size_t position) {
        if (value.IsText() || value.IsInteger())
            return value.ToText();
        ArgumentMismatch(method, position, "texto", value);
    }
};

template <>
struct Argument<int> {
    static int From(const TValue& value, const QString& method, std::size_t position) {
        if (value.IsInteger())
            return value.AsInteger();
        if (value.IsText()) {
            bool ok = false;
            const int number = value.AsText().toInt(&ok);
            if (ok)
                return number;
        }
        ArgumentMismatch(method, position, "inteiro", value);
    }
};

// Flags arrive as integers from local callers and as text from the URL.
template <>
struct Argument<bool> {
    static bool From(const TValue& value, const QString& method, std::size_t position) {
        if (value.IsInteger())
            return value.AsInteger() != 0;
        if (value.IsText()) {
            const QString text = value.AsText().trimmed().toLower();
            if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("s"))
                return true;
            if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("n"))
                return false;
        }
        ArgumentMismatch(method, position, "lógico", value);
    }
};

template <class T>
struct Argument<T*> {
    static T* From(const TValue& value, const QString& method, std::size_t position) {
        if (value.IsObject()) {
            if (T* object = dynamic_cast<T*>(value.AsObject()))
                return object;
        }
        ArgumentMismatch(method, position, "objeto", value);
    }
};

template <>
struct Argument<TVOList*> {
    static TVOList* From(const TValue& value, const QString& method, std::size_t position) {
        if (value.IsList() && value.AsList())
            return value.AsList();
        ArgumentMismatch(method, position, "lista", value);
    }
};

template <class A>
struct ArgumentKind;
template <>
struct ArgumentKind<QString> {
    static constexpr TTipoArgumento value = TTipoArgumento::Texto;
};
template <>
struct ArgumentKind<int> {
    static constexpr TTipoArgumento value = TTipoArgumento::Inteiro;
};
template <>
struct ArgumentKind<bool> {
    static constexpr TTipoArgumento value = TTipoArgumento::Logico;
};
template <class T>
struct ArgumentKind<T*> {
    static constexpr TTipoArgumento value = TTipoArgumento::Objeto;
};
template <>
struct ArgumentKind<TVOList*> {
    static constexpr TTipoArgumento value = TTipoArgumento::Lista;
};

template <class T>
std::unique_ptr<TVOList> ToVOList(std::unique_ptr<TObjectList<T>> typed) {
    if (!typed)
        return nullptr;
    auto list = std::make_unique<TVOList>();
    while (typed->Count() > 0)
        list->AddVO(typed->ExtractAt(0));
    list->SetCapacity(typed->Capacity());
    return list;
}

template <class R>
TResultado ToResult(R&& result) {
    using Plain = std::decay_t<R>;
    if constexpr (std::is_same_v<Plain, bool> || std::is_same_v<Plain, QString>) {
        return TResultado(std::forward<R>(result));
    } else if constexpr (std::is_same_v<Plain, std::unique_ptr<TVOList>>) {
        return TResultado(std::move(result));
    } else if constexpr (requires { ToVOList(std::move(result)); }) {
        return TResultado(ToVOList(std::move(result)));
    } else {
        return TResultado(std::unique_ptr<TVO>(std::move(result)));
    }
}

template <class R, class... A, std::size_t... I>
TResultado Call(R (*function)(A...), const QString& name, const TParametros& arguments, std::index_sequence<I...>) {
    if (arguments.size() != sizeof...(A))
        CountMismatch(name, sizeof...(A), arguments.size());
    // Convert every argument before the call, in order, so that a bad one fails first.
    std::tuple<std::decay_t<A>...> converted{Argument<std::decay_t<A>>::From(arguments[I], name, I)...};
    if constexpr (std::is_void_v<R>) {
        function(std::get<I>(converted)...);
        return TResultado();
    } else {
        return ToResult(function(std::get<I>(converted)...));
    }
}

}  // namespace ControllerInvoke

// Declares a controller class and its operations, each with who may call it:
//   TControllerClassBuilder("VendaController.TVendaController")
//       .Method("Insere", &TVendaController::Insere, Access::Till)
//       .Register();
class TControllerClassBuilder {
public:
    explicit TControllerClassBuilder(const QString& qualifiedName) : m_class(std::make_unique<TControllerClass>()) {
        m_class->QualifiedName = qualifiedName;
    }

    template <class R, class... A>
    TControllerClassBuilder& Method(const QString& name, R (*function)(A...), TAccess access) {
        m_class->Methods[name] = [function, name](const TParametros& arguments) {
            return ControllerInvoke::Call(function, name, arguments, std::index_sequence_for<A...>{});
        };
        m_class->Signatures[name] = TAssinatura{ControllerInvoke::ArgumentKind<std::decay_t<A>>::value...};
        m_class->Accesses[name] = access;
        return *this;
    }

    void Register() { TControllerRegistry::Register(std::move(m_class)); }

private:
    std::unique_ptr<TControllerClass> m_class;
};
