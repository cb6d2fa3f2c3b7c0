#pragma once

#include "platform/print/TReportCanvas.h"
#include "platform/print/TReportDocument.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;

// What a stored report project receives: its named text parameters, its named pictures and the
// datasets of its connections by name (e.g. "RvQCxmv"), which the project walks itself.
struct TParametrosRave
{
    QHash<QString, QString> Parametros;
    QHash<QString, QImage> Imagens;
    QHash<QString, TDataSet *> DataSets;

    QString Parametro(const QString &nome) const { return Parametros.value(nome); }
    // The dataset of that connection; null when the caller gave none.
    TDataSet *DataSet(const QString &nome) const { return DataSets.value(nome); }
};

// The datasets handed to a project, by connection name.
using TDataSetsRave = QHash<QString, TDataSet *>;

// A stored report project: draws the report on the canvas (A4, centimetres) from its
// parameters. Projects are registered by file name (RegistrarProjetoRave) by the subsystems
// that own them.
using TProjetoRave = std::function<void(TReportCanvas &canvas, const TParametrosRave &projeto)>;

// The print data module created at start-up: the A4 preview of code-drawn reports and the
// stored report projects with the company header.
class TDMImpressao : public QObject
{
    Q_OBJECT
public:
    explicit TDMImpressao(QObject *parent = nullptr);
    ~TDMImpressao() override;

    // A4 in the given orientation, margins 0, units in centimetres: the report is drawn by
    // `desenho` and shown in the preview.
    void ExecutarRvSystemA4(QPageLayout::Orientation orientacao,
                            const std::function<void(TReportCanvas &canvas)> &desenho);

    // Runs the stored project of that file name with the company header parameters ("Data",
    // "EmpDes", "EmpEndereco", "EmpFone", "EmpCNPJ", "EmpIE"), then each name of `nomes` with
    // the value at the same position of `valores`, the company logo as "BitmapLogo" and the
    // datasets of its connections; the result goes to the preview. A project that is not
    // registered raises Exception. The datasets are read as they stand (the project moves
    // their cursor).
    void ExecutarProjetoRave(const QString &arquivo, const QStringList &nomes,
                             const QStringList &valores, const TDataSetsRave &dataSets = {});
    // The same, giving the pages instead of showing them.
    TReportDocument GeraProjetoRave(const QString &arquivo, const QStringList &nomes,
                                    const QStringList &valores, const TDataSetsRave &dataSets = {});

    static void RegistrarProjetoRave(const QString &arquivo, TProjetoRave projeto);
    static bool ProjetoRaveRegistrado(const QString &arquivo);

    // Shows a finished report; by default in the preview window (maximised). Replaceable.
    static std::function<void(const TReportDocument &documento)> MostraRelatorio;
};

extern QPointer<TDMImpressao> DMImpressao;

// The rows of a project's dataset for a band report (TBandReport::NextRow): from the first row,
// one cell per field name, each the field's display text (a name the dataset lacks gives an
// empty cell); false after the last row. A missing or closed dataset gives no rows.
std::function<bool(QStringList &celulas)> LinhasDataSetRave(TDataSet *dataSet,
                                                            const QStringList &campos);

// The header parameters of the current company (see ExecutarProjetoRave), with "Data" taken
// from the server's clock.
QHash<QString, QString> ParametrosEmpresaRave();

// The company's city name (its municipality), '' when it has none.
QString CidadeEmpresa();
// The "Data" of the finance printouts: the company's city, ", " and the server's date as
// "dd de mmmm de yyyy"; the date alone when the company has no city.
QString DataExtensoEmpresaRave();
// The company header of those printouts at `y` (then below it): the company's name with "Data" on
// the right, its address, its CNPJ and phone, and `titulo` centred in bold. A4 portrait, 1 to 20
// cm.
void CabecalhoEmpresaRave(TReportCanvas &canvas, const TParametrosRave &projeto, double &y,
                          const QString &titulo);

// Loads the company logo (conf_arq_logo of the company's configuration) into the project's
// picture of that name. A logo file that does not exist is reported ("O arquivo: <name> não foi
// encontrado.") and the report goes on without it; no logo configured, no picture.
void CarregaLogoRave(TParametrosRave &projeto, const QString &nomeImagem);

// Prints one text on the canvas at (X, Y) in the font name and size given (an empty name or a
// size of 0 keeps the canvas's), bold as given, the text background set to `fundo`, aligned
// left ('e'), centred ('c') or right ('d') on X; any other letter prints nothing. The number
// after the size is not used.
void ImprimeTextoRelatorio(TReportCanvas &canvas, const QString &texto, const QString &fonte,
                           double y, double x, double tamanho, int naoUsado, bool negrito,
                           QChar alinhamento, const QColor &fundo);

// Opens the print manager with an operation key and its parameter text. The print manager
// registers itself (RegistrarGerenciadorImpressao); until then the request is answered with
// "Tela ainda não disponível nesta versão.". True when a registered manager took the request,
// as the manager answers (an operation without layouts is not taken): what a caller marks as
// printed waits for it.
bool AbreGerenciadorImpressao(const QString &operacao, const QString &parametros);
// Whether a print manager registered itself (a printout started by the program, not asked for
// by the user, says once that it is not available instead: AvisaImpressaoIndisponivel).
bool GerenciadorImpressaoDisponivel();
// The registered manager answers whether it took the request.
using TGerenciadorImpressao =
    std::function<bool(const QString &operacao, const QString &parametros)>;
void RegistrarGerenciadorImpressao(TGerenciadorImpressao gerenciador);
