/*
 * Turns drawing code into finished report documents and hands them to one replaceable viewer,
 * MostraRelatorio. Drawing arrives in two ways: a callback run through the print system, or a
 * project looked up by file name in a process-wide registry, which must be filled before the
 * project is run. For a project, the company data, the caller's values, the logo and the datasets
 * are gathered first, then the project draws on an A4 canvas. The remaining functions help such
 * projects with rows, headers and text, or pass requests to a print manager registered in the same
 * way.
 */
#include "core/printing/DMImpressao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/AvisosImpressao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TRvSystem.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>

#include <memory>

namespace {

// Being a local static, the map is built on first use, so a registration made while other files'
// globals are still being initialised finds it ready.
QMap<QString, TProjetoRave> &Projetos()
{
    static QMap<QString, TProjetoRave> projetos;
    return projetos;
}

// Folder and letter case are dropped, so "RAV/Recibo.rav" and "recibo.RAV" share the key
// "recibo.rav"; two projects of the same name in different folders would collide.
QString ChaveProjeto(const QString &arquivo)
{
    return QFileInfo(arquivo).fileName().toLower();
}

TGerenciadorImpressao &Gerenciador()
{
    static TGerenciadorImpressao gerenciador;
    return gerenciador;
}

TReportCanvas CanvasA4(QPageLayout::Orientation orientacao)
{
    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Centimetre);
    canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetOrientation(orientacao);
    canvas.SetMargins(0, 0, 0, 0);
    return canvas;
}

} // namespace

QPointer<TDMImpressao> DMImpressao;

std::function<void(const TReportDocument &)> TDMImpressao::MostraRelatorio =
    [](const TReportDocument &documento) {
        TFormPreview preview(documento);
        preview.Execute(true);
    };

TDMImpressao::TDMImpressao(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMImpressao"));
    // The first living instance keeps the global pointer. QPointer turns null when that instance
    // is destroyed, and the next one created then takes its place.
    if (!DMImpressao)
        DMImpressao = this;
}

TDMImpressao::~TDMImpressao() = default;

void TDMImpressao::ExecutarRvSystemA4(QPageLayout::Orientation orientacao,
                                      const std::function<void(TReportCanvas &)> &desenho)
{
    // The print system without its set-up dialog: A4, centimetres, margins 0, the preview.
    TRvSystem rv;
    rv.AllowSetup = false;
    rv.DefaultDestination = TRvDestination::Preview;
    rv.Units = TReportUnits::Centimetre;
    rv.Orientation = orientacao;
    rv.PaperName = QStringLiteral("A4");
    // The callback holds desenho by reference, which is sound because rv is local and ends before
    // the caller's function does.
    rv.OnPrint = [&desenho](TReportCanvas &canvas) {
        canvas.SetMargins(0, 0, 0, 0);
        if (desenho)
            desenho(canvas);
    };
    // MostraRelatorio is read when the report is ready, so a replacement set beforehand is used
    // and an empty one shows nothing.
    rv.ShowPreview = [](const TReportDocument &documento) {
        if (MostraRelatorio)
            MostraRelatorio(documento);
    };
    rv.Execute();
}

void TDMImpressao::RegistrarProjetoRave(const QString &arquivo, TProjetoRave projeto)
{
    // Registering a second project under the same key replaces the first.
    Projetos().insert(ChaveProjeto(arquivo), std::move(projeto));
}

bool TDMImpressao::ProjetoRaveRegistrado(const QString &arquivo)
{
    return Projetos().contains(ChaveProjeto(arquivo));
}

TReportDocument TDMImpressao::GeraProjetoRave(const QString &arquivo, const QStringList &nomes,
                                              const QStringList &valores,
                                              const TDataSetsRave &dataSets)
{
    // The lookup comes before any query, so an unknown project raises without touching the
    // database or showing a logo warning.
    const auto projeto = Projetos().constFind(ChaveProjeto(arquivo));
    if (projeto == Projetos().constEnd())
        throw Exception(QStringLiteral("O relatório \"%1\" não está disponível nesta versão.")
                            .arg(QDir::toNativeSeparators(
                                QDir(ProgramFolder()).filePath(QStringLiteral("RAV/") + arquivo))));

    TParametrosRave parametros;
    parametros.Parametros = ParametrosEmpresaRave();
    // Inserted after the company values, so a caller's "Data" replaces the header's. With names
    // {"Data", "Titulo"} and the single value {"x"}, "Titulo" becomes an empty text; surplus
    // values are ignored.
    for (int i = 0; i < nomes.size(); ++i)
        parametros.Parametros.insert(nomes.at(i), valores.value(i));
    CarregaLogoRave(parametros, QStringLiteral("BitmapLogo"));
    parametros.DataSets = dataSets;

    TReportCanvas canvas = CanvasA4(QPageLayout::Portrait);
    canvas.SetTitle(QFileInfo(arquivo).completeBaseName());
    (*projeto)(canvas, parametros);
    return canvas.Document();
}

void TDMImpressao::ExecutarProjetoRave(const QString &arquivo, const QStringList &nomes,
                                       const QStringList &valores, const TDataSetsRave &dataSets)
{
    // The document is complete before the viewer is called, so an exception raised while drawing
    // leaves no partial preview.
    const TReportDocument documento = GeraProjetoRave(arquivo, nomes, valores, dataSets);
    if (MostraRelatorio)
        MostraRelatorio(documento);
}

std::function<bool(QStringList &)> LinhasDataSetRave(TDataSet *dataSet, const QStringList &campos)
{
    // The flag is shared because std::function may be copied: every copy continues the same walk
    // instead of starting again. The dataset is held as a bare pointer and must outlive the
    // function returned.
    auto primeira = std::make_shared<bool>(true);
    return [dataSet, campos, primeira](QStringList &celulas) {
        if (!dataSet || !dataSet->Active())
            return false;
        // The first call moves to the first row and later calls advance. With two rows, the calls
        // give row 1, row 2, then false.
        if (*primeira) {
            *primeira = false;
            dataSet->First();
        } else {
            dataSet->Next();
        }
        if (dataSet->Eof())
            return false;
        celulas.clear();
        for (const QString &nome : campos) {
            const TField *campo = dataSet->FindField(nome);
            // An unknown field still adds a cell, so the cells after it stay in their columns.
            celulas << (campo ? campo->DisplayText() : QString());
        }
        return true;
    };
}

QString CidadeEmpresa()
{
    return RetornaValorSQL(QStringLiteral("select mundes from par join mun on parcod = :0 and "
                                          "parmuncod = muncod"),
                           Sessao.CodigoEmpresa)
        .AsString()
        .trimmed();
}

QString DataExtensoEmpresaRave()
{
    const QString cidade = CidadeEmpresa();
    // The quoted parts are literal text; without the quotes, the "d" of "de" would be read as a
    // day code.
    const QString dia =
        FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), DataHoraServidor());
    return cidade.isEmpty() ? dia : cidade + QStringLiteral(", ") + dia;
}

void CabecalhoEmpresaRave(TReportCanvas &c, const TParametrosRave &p, double &y,
                          const QString &titulo)
{
    // y advances by 0.5, 0.4 and 0.6: starting at 1, the title is printed at 2.5 and y stays on
    // that line, so the caller adds the gap before its first row. The title's 10.5 is the middle
    // of the 1 to 20 span.
    c.SetFont(QStringLiteral("Arial"), 11, true);
    c.PrintLeft(1, y, p.Parametro(QStringLiteral("EmpDes")));
    c.SetFont(QStringLiteral("Arial"), 8);
    c.PrintRight(20, y, p.Parametro(QStringLiteral("Data")));
    y += 0.5;
    c.PrintLeft(1, y, p.Parametro(QStringLiteral("EmpEndereco")));
    y += 0.4;
    c.PrintLeft(1, y,
                QStringLiteral("CNPJ: ") + p.Parametro(QStringLiteral("EmpCNPJ")) +
                    QStringLiteral("   Fone: ") + p.Parametro(QStringLiteral("EmpFone")));
    y += 0.6;
    c.SetFont(QStringLiteral("Arial"), 12, true);
    c.PrintCenter(10.5, y, titulo);
    // The canvas is left in plain Arial 8 for whatever the caller prints next.
    c.SetFont(QStringLiteral("Arial"), 8);
}

QHash<QString, QString> ParametrosEmpresaRave()
{
    QHash<QString, QString> parametros;
    const QString cidade = CidadeEmpresa();
    // Here "nn" stands for minutes, since "mm" belongs to the month.
    const QString data =
        FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy' às 'hh:nn:ss"), DataHoraServidor());
    parametros.insert(QStringLiteral("Data"),
                      cidade.isEmpty() ? data : cidade + QStringLiteral(", ") + data);

    const Variant empresa = RetornaValorSQL(
        QStringLiteral("select pardes,parbai,parrua,parfone,parcnpjcpf,parierg,mundes,munufsigla "
                       "from par join emp on empparcod = parcod and parcod = :0 "
                       "join mun on muncod = parmuncod"),
        Sessao.CodigoEmpresa);
    // The indexes follow the select list's order, so a column added or moved there shifts the
    // numbers used below.
    const auto campo = [&empresa](int i) { return empresa[i].AsString().trimmed(); };
    parametros.insert(QStringLiteral("EmpDes"), campo(0));
    // Street, district, then city/state: columns 2, 1, 6 and 7.
    parametros.insert(QStringLiteral("EmpEndereco"), campo(2) + QStringLiteral(" - ") + campo(1) +
                                                         QStringLiteral(" - ") + campo(6) +
                                                         QLatin1Char('/') + campo(7));
    parametros.insert(QStringLiteral("EmpFone"), campo(3));
    parametros.insert(QStringLiteral("EmpCNPJ"), FormataCPFCNPJ(campo(4)));
    parametros.insert(QStringLiteral("EmpIE"), campo(5));
    return parametros;
}

void CarregaLogoRave(TParametrosRave &projeto, const QString &nomeImagem)
{
    const QString arquivo =
        RetornaValorSQL(QStringLiteral("select conf_arq_logo from conf where confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString()
            .trimmed();
    if (arquivo.isEmpty())
        return;
    QImage logo;
    // A file that exists but cannot be read as a picture gets the same warning as an absent one.
    if (!QFileInfo(arquivo).isFile() || !logo.load(arquivo)) {
        MostraAviso(QStringLiteral("O arquivo: ") + arquivo +
                    QStringLiteral(" não foi encontrado."));
        return;
    }
    projeto.Imagens.insert(nomeImagem, logo);
}

void ImprimeTextoRelatorio(TReportCanvas &canvas, const QString &texto, const QString &fonte,
                           double y, double x, double tamanho, int, bool negrito, QChar alinhamento,
                           const QColor &fundo)
{
    // These settings are applied before the letter is checked and are not restored, so they stay
    // on the canvas even when nothing is printed.
    canvas.SetFontName(fonte);
    canvas.SetFontSize(tamanho);
    canvas.SetBold(negrito);
    canvas.SetTextBackground(fundo);
    TTextAlign alinha;
    // The letters are matched in lower case only: 'E' falls to the default and prints nothing.
    switch (alinhamento.unicode()) {
    case 'e':
        alinha = TTextAlign::Left;
        break;
    case 'c':
        alinha = TTextAlign::Center;
        break;
    case 'd':
        alinha = TTextAlign::Right;
        break;
    default:
        return;
    }
    canvas.PrintText(x, y, texto, alinha);
}

void RegistrarGerenciadorImpressao(TGerenciadorImpressao gerenciador)
{
    // A later registration replaces the earlier one, and an empty function makes the manager
    // unavailable again.
    Gerenciador() = std::move(gerenciador);
}

bool GerenciadorImpressaoDisponivel()
{
    return bool(Gerenciador());
}

bool AbreGerenciadorImpressao(const QString &operacao, const QString &parametros)
{
    // Calling an empty std::function would throw, so this case is answered with a warning and
    // false, which tells the caller nothing was printed.
    if (!Gerenciador()) {
        MostraAviso(QStringLiteral("Tela ainda não disponível nesta versão."));
        return false;
    }
    return Gerenciador()(operacao, parametros);
}
