#pragma once

// What the sale's StatusNota says of its invoice. A sale below Encerrada is
// open; from Encerrada on, items and payments are sealed.
namespace StatusNota {
inline constexpr int Aberta = 0;
// Closed and paid: its invoice is signed and goes to the authority.
inline constexpr int Encerrada = 4;
// The authority authorized the invoice.
inline constexpr int Autorizada = 5;
// The authority denied it (uso denegado): the number is spent, the sale is kept as it was.
inline constexpr int Denegada = 6;
// Given up at the till before it closed: no invoice was issued, and its
// number is left to be voided with the authority.
inline constexpr int Cancelada = 7;
// Authorized and then cancelled by the authority's event (110111) within the
// deadline: the invoice no longer stands and its payments are reversed.
inline constexpr int CanceladaAposAutorizacao = 8;
}  // namespace StatusNota
