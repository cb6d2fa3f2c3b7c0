#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// Files, folders, links and small calculations used by the screens.

// The folder dialog ("Diretórios"); the chosen folder goes into the edit (a data-aware edit's
// field, a plain edit's text) and the edit takes the focus. Cancelled: the edit is unchanged.
void SelecionaDiretorio(QWidget *edit);
// The open-file dialog with the filter and title, proposing the edit's text (and its folder);
// the chosen file's full path goes into the edit as above.
void SelecionaArquivo(QWidget *edit, const QString &filtro, const QString &titulo);

// Opens a web address (kind "H": "http://" + address) or a new e-mail message (any other kind:
// "mailto:" + address + "?subject=&body=") with the desktop's handler; failures say nothing.
void AbreLinkExterno(const QString &endereco, const QString &tipo);

// Creates the folder (and the missing levels above it) when it does not exist; the path when
// it exists afterwards, '' otherwise (and for an empty path).
QString GaranteDiretorio(const QString &caminho);

// The received-invoice folder of the date's month under the company's installation folder
// (conf.confdirinst): XML_AUTOMATICO / company code / year / month name / ENTRADAS, each level
// created when missing; '' when the installation folder is empty or a level cannot be made.
// Windows separators in the configured folder are taken as the platform's.
QString PastaXMLEntradasMes(const QDate &data);

// Opens the document-history screen of the financial document. Its screen belongs to the
// receivables, which install the opener; until then the screen says it is not available.
void MostraHistoricoDocumento(int codigoDocumento);
using TAbridorHistoricoDocumento = std::function<void(int codigoDocumento)>;
TAbridorHistoricoDocumento DefineAbridorHistoricoDocumento(TAbridorHistoricoDocumento abridor);

// b / a × c, or 0 when a is 0.
double RegraDeTres(double a, double b, double c);
// "janeiro" … "dezembro" ("marco" without accent) for 1 to 12; '' otherwise.
QString NomeMesMinusculo(int mes);
