#pragma once

#include <QString>
#include <functional>

#include "controller/ErrorBox.h"

class QWidget;

// What the screens tell the operator in their own words (a plain message
// dialog), apart from the controller layer's error box. Tests and the demo run
// install a recorder instead of modal boxes.
namespace Aviso {
using Destino = std::function<void(const QString& titulo, const QString& texto)>;
void Mostrar(const QString& titulo, const QString& texto);
// An empty destino brings back the message dialog.
void Instalar(Destino destino);
}  // namespace Aviso

// A yes-or-no question to the operator; the same recorder arrangement as Aviso.
namespace Pergunta {
using Destino = std::function<bool(const QString& titulo, const QString& texto)>;
bool Fazer(const QString& titulo, const QString& texto);
void Instalar(Destino destino);
}  // namespace Pergunta

// The controller layer's "Erro do sistema" box as a modal QMessageBox.
class TErrorBoxDialogo final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override;
};

// The busy cursor for the length of a server or database call.
class TCursorOcupado {
public:
    TCursorOcupado();
    ~TCursorOcupado();
    TCursorOcupado(const TCursorOcupado&) = delete;
    TCursorOcupado& operator=(const TCursorOcupado&) = delete;
};

// Money as the operator reads it: "R$ 1.234,56".
QString FormataMoeda(long double valor);
// A quantity with the configured decimal places, without trailing zeros: "1", "0,25".
QString FormataQuantidade(long double valor);
