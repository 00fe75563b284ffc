#pragma once

#include "app/TelaCelular.h"

class QLabel;

// The customer screen: a picture, the captions "nome" and "email", and "Voltar".
class TFCliente : public TTelaCelular {
    Q_OBJECT

public:
    explicit TFCliente(QWidget* parent = nullptr);

    void btnNextClick();

    QLabel* ImageControl1() const { return m_imagem; }
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }

private:
    QLabel* m_imagem = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
};
