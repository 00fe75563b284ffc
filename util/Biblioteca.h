#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <string>

#include "util/FormatSettings.h"

// Check digit of an NF-e access key: weights 2..9 from the right, 11 - (sum mod 11), 10 and 11 giving 0.
// Any character other than '0'..'9' gives "X"; the routine never throws.
QString DigitoModulo11(const QString& digitos);

// MD5 of the text taken one byte per UTF-16 unit, a unit outside ASCII becoming '?';
// 32 lower-case hexadecimal digits.
QString GeraHashMd5(const QString& texto);

// Truncates toward zero after rounding to 15 significant digits: the value is written in the
// general form and cut `casas` characters after the decimal point, then read back.
// Throws EQuorError when the cut leaves no number (only possible with a negative `casas`).
long double TruncaDecimais(int casas, long double valor);

// Mode "A" (exactly) rounds half away from zero in extended precision; any other mode truncates.
long double ArredondaOuTrunca(const QString& modo, int casas, long double valor);

// Clears the list and fills it with the items of a delimited text. Blanks (codes 1..32) separate
// items as the delimiter does; an item in double quotes may hold blanks, delimiters and doubled
// quotes. A delimiter that ends the text adds one empty item. A null list throws EQuorError.
void SeparaTextoDelimitado(QChar delimitador, const QString& texto, QStringList* lista);

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (38 characters).
QString GeraGuidTexto();

// General number format with 15 significant digits: fixed notation without trailing zeros, scientific
// ("1E20", "1.5E-7") when the magnitude is below 0.00001 or needs more than 15 integer digits.
// Zero is "0"; NaN and infinities are "NAN", "INF" and "-INF".
QString FloatToStrGeral(long double valor, QChar separador = DecimalSeparator());

// The same text for a double with '.' as separator, appended as ASCII: the JSON writer's number form.
void AppendFloatGeral(std::string& out, double valor);
