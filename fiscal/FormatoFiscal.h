#pragma once

#include <QString>

// The printed forms of the DANFE's numbers and identifiers, in the Brazilian way.
namespace FormatoFiscal {

// Money with two decimals, "." between thousands and "," before the cents: 1.234,56.
// Rounded half away from zero.
QString Moeda(long double pValor);
// A quantity with the given decimals, in the same form: 1.000,500.
QString Quantidade(long double pValor, int pCasas);
// A number as the invoice XML writes it: no grouping, "." before exactly pCasas decimals
// (at most 10): 1234.50. Rounded half away from zero.
QString Xml(long double pValor, int pCasas);
// Only the digits of the text.
QString Digitos(const QString& pTexto);
// A CPF or CNPJ as the invoice carries it: its digits and letters, in capitals
// (the Receita's new CNPJs have letters in their first twelve places).
QString Documento(const QString& pTexto);
// 14 places as a CNPJ (12.345.678/0001-95, letters kept), 11 digits as a CPF (123.456.789-09); anything else as given.
QString CpfCnpj(const QString& pTexto);
// The 44-digit access key in 11 groups of 4 separated by spaces; another length as given.
QString ChaveAgrupada(const QString& pChave);

}  // namespace FormatoFiscal
