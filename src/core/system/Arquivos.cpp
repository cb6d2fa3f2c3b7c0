/*
 * Supports the screens with file and folder choice, external links, folder creation, the document
 * history and two small calculations. Both selection routines put their result in the edit through
 * PoeNoEdit, and PastaXMLEntradasMes creates its folders through GaranteDiretorio.
 * MostraHistoricoDocumento calls the function last given to DefineAbridorHistoricoDocumento, which
 * is kept in a static.
 */
#include "core/system/Arquivos.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/system/Processes.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

QString TextoEdit(QWidget *edit)
{
    if (auto *plain = dynamic_cast<TCustomEdit *>(edit))
        return plain->Text();
    return QString();
}

// A data-bound edit is written through its field rather than its own text; without a field nothing
// is written, but it still takes the focus. A null pointer or another kind of widget fails both
// casts and is left alone.
void PoeNoEdit(QWidget *edit, const QString &texto)
{
    if (auto *dbEdit = dynamic_cast<TDBEdit *>(edit)) {
        if (TField *campo = dbEdit->Field())
            campo->SetAsString(texto);
        dbEdit->SetFocus();
    } else if (auto *plain = dynamic_cast<TCustomEdit *>(edit)) {
        plain->SetText(texto);
        plain->SetFocus();
    }
}

TAbridorHistoricoDocumento &AbridorHistorico()
{
    static TAbridorHistoricoDocumento abridor;
    return abridor;
}

} // namespace

void SelecionaDiretorio(QWidget *edit)
{
    Application().ProcessMessages();
    QString pasta;
    if (SelectDirectory(QStringLiteral("Diretórios"), pasta))
        PoeNoEdit(edit, pasta);
    // Runs after a cancelled choice too, so the screen that asked comes back to the front either
    // way.
    if (edit && edit->window())
        edit->window()->activateWindow();
}

void SelecionaArquivo(QWidget *edit, const QString &filtro, const QString &titulo)
{
    Application().ProcessMessages();
    TOpenDialog dialogo;
    dialogo.Filter = filtro;
    dialogo.Title = titulo;
    dialogo.FileName = TextoEdit(edit);
    // Reopens where the current file is: "C:/notas/a.xml" starts the dialog in "C:/notas".
    if (!dialogo.FileName.isEmpty())
        dialogo.InitialDir = QFileInfo(dialogo.FileName).path();
    if (dialogo.Execute())
        PoeNoEdit(edit, QFileInfo(dialogo.FileName).absoluteFilePath());
}

// Only the exact type "H" makes a web link; any other, "h" included, makes a mail link with empty
// subject and body. `endereco` comes without a scheme, because one is put in front in both cases.
void AbreLinkExterno(const QString &endereco, const QString &tipo)
{
    const QString link = tipo == QLatin1String("H")
                             ? QStringLiteral("http://") + endereco
                             : QStringLiteral("mailto:") + endereco + QStringLiteral("?subject=") +
                                   QStringLiteral("&body=");
    OpenUrl(QUrl(link));
}

QString GaranteDiretorio(const QString &caminho)
{
    if (caminho.isEmpty())
        return QString();
    if (!QFileInfo(caminho).isDir())
        QDir().mkpath(caminho);
    // The folder is looked up again instead of relying on mkpath's result, so one created
    // meanwhile by another program counts as well. A plain file of that name gives the empty text.
    return QFileInfo(caminho).isDir() ? caminho : QString();
}

// With the installation folder "C:\Sistema", company 1 and a day in March, the result is
// "C:/Sistema/XML_AUTOMATICO/1/", the year, then "/Março/ENTRADAS". The folders are created along
// the way, and an empty result means the path could not be formed or created.
QString PastaXMLEntradasMes(const QDate &data)
{
    static const char *const meses[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    QString instalacao = VarToStr(RetornaValorSQL(QStringLiteral("select confdirinst from conf "
                                                                 "where confempparcod = :0"),
                                                  Sessao.CodigoEmpresa))
                             .trimmed();
    // An invalid date has month 0, which would index the month table at -1 below.
    if (instalacao.isEmpty() || !data.isValid())
        return QString();
    instalacao.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString nivel = QDir::cleanPath(instalacao + QStringLiteral("/XML_AUTOMATICO"));
    // The month names need fromUtf8 because of the "ç" in "Março".
    const QStringList partes = {QString::number(Sessao.CodigoEmpresa), QString::number(data.year()),
                                QString::fromUtf8(meses[data.month() - 1]),
                                QStringLiteral("ENTRADAS")};
    if (GaranteDiretorio(nivel).isEmpty())
        return QString();
    // Goes down one level at a time and stops at the first that fails; the levels already created
    // stay on disk.
    for (const QString &parte : partes) {
        nivel += QLatin1Char('/') + parte;
        if (GaranteDiretorio(nivel).isEmpty())
            return QString();
    }
    return nivel;
}

TAbridorHistoricoDocumento DefineAbridorHistoricoDocumento(TAbridorHistoricoDocumento abridor)
{
    TAbridorHistoricoDocumento anterior = std::move(AbridorHistorico());
    AbridorHistorico() = std::move(abridor);
    return anterior;
}

void MostraHistoricoDocumento(int codigoDocumento)
{
    if (AbridorHistorico()) {
        AbridorHistorico()(codigoDocumento);
        return;
    }
    MostraMensagem(QStringLiteral("Tela ainda não disponível nesta versão."), MENS_INFORMACAO);
}

// Solves a : b = c : result. For 4, 10 and 6 it gives 10 / 4 * 6 = 15; a zero `a` gives 0 instead
// of a division by zero.
double RegraDeTres(double a, double b, double c)
{
    if (a == 0)
        return 0;
    return b / a * c;
}

// Month 3 gives "marco" without the cedilla, unlike the folder names above, so the two tables are
// not interchangeable. A month outside 1 to 12 gives an empty text.
QString NomeMesMinusculo(int mes)
{
    static const char *const meses[] = {"janeiro",  "fevereiro", "marco",    "abril",
                                        "maio",     "junho",     "julho",    "agosto",
                                        "setembro", "outubro",   "novembro", "dezembro"};
    if (mes < 1 || mes > 12)
        return QString();
    return QString::fromLatin1(meses[mes - 1]);
}
