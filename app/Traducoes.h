#pragma once

class QCoreApplication;

// Qt's own texts in Brazilian Portuguese: the standard dialogs' buttons ("Sim", "Não", "Cancelar"), the print
// dialog, the file dialogs. The translator is the application's child. False when the translation files are
// not installed (the texts then stay in English).
bool InstalarTraducoesQt(QCoreApplication& pAplicacao);
