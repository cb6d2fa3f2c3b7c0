/*
 * Turns a print call into report forms and sends them to the printer, a preview or a PDF. A call
 * first resolves its notes or events, where no given note means those of the linked component. A
 * factory looked up by class name then builds a form, which is bound to the component, scaled and
 * configured before its document pointers are set. Forms hold pointers to the notes, events and
 * voiding data, not copies, so these must outlive the print. The layout factories sit in one
 * process-wide map, while ArquivoPDF and IndiceNota on the component follow the progress of a PDF
 * run.
 */
#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/frlDANFeEventoRLRetrato.h"
#include "documents/nfe/danfe/frlDANFeRLEtiqueta.h"
#include "documents/nfe/danfe/frlDANFeRLPaisagem.h"
#include "documents/nfe/danfe/frlDANFeRLRetrato.h"
#include "documents/nfe/danfe/frlDANFeRLSimplificado.h"
#include "documents/nfe/danfe/frmNFeDAInutRLRetrato.h"
#include "platform/print/Printers.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>

namespace {

// Separates the paths in ArquivoPDF when one call writes several files.
const QString kCrLfRL = QStringLiteral("\r\n");
const QString kAutorPDF = QStringLiteral("Orvalek - DANFE");

// The map is built on first use, so a registration made during another source file's static
// initialization already finds it constructed.
QHash<QString, TFisNFeDANFeRL::TFabricaFormulario> &FormulariosRegistrados()
{
    static QHash<QString, TFisNFeDANFeRL::TFabricaFormulario> formularios;
    return formularios;
}

// The key of a note or an event without the letters in front of its digits.
QString SemPrefixo(const QString &id, const QString &prefixo)
{
    // The match is case-sensitive and an id without the prefix comes back whole: "ID110111" with
    // "ID" gives "110111", and so does "110111" itself.
    return id.startsWith(prefixo) ? id.mid(prefixo.size()) : id;
}

// Serves both as part of PDF file names and as the value events are matched by, so the two uses
// agree on the form of the key.
QString ChaveDaNota(const TNFe &nfe)
{
    return SemPrefixo(nfe.infNFe.Id, QStringLiteral("NFe"));
}

QString NumeroImpresso(const TNFe &nfe, bool formatar)
{
    const QString numero = QString::number(nfe.ide.nNF);
    return formatar ? MascararNumeroDocumento(numero) : numero;
}

// Takes the number already formatted by the caller, so title and key words show it the same way.
// The total is optional because the voiding print leaves it out.
QString PalavrasChaveNota(const TNFe &nfe, const QString &numero, bool comValor)
{
    QString texto = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                    FormatDateTime(QStringLiteral("dd/mm/yyyy"), nfe.ide.dhEmi) +
                    QStringLiteral("; Destinatário: ") + nfe.dest.xNome +
                    QStringLiteral("; CNPJ: ") + nfe.dest.CNPJCPF;
    if (comValor)
        texto += QStringLiteral("; Valor total: ") +
                 FormatarNumeroBR(QStringLiteral(",0.00"), nfe.total.ICMSTot.vNF.ToDouble());
    return texto;
}

} // namespace

// Fonts and forms --------------------------------------------------------------------------------

TFonte::TFonte(QObject *owner) : TFisComponent(owner) {}

// The font size is set in pixels, not points, so it goes with the 96-per-inch base that
// AplicarEscala scales from.
TFormularioDFeRL::TFormularioDFeRL(const QString &legenda, const QString &autor)
{
    Relatorio.PreviewOptions.Caption = legenda;
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(13);
    Relatorio.DefaultFont = fonte;
    RLPDFFilter1.Author = autor;
}

void TFormularioDFeRL::AplicarEscala(const TFisDFeReport *componente)
{
    // 96 is the neutral scale: a NovaEscala of 120 enlarges by 120/96 = 1.25. Zero or a negative
    // value leaves the layout as designed.
    if (componente && componente->AlterarEscalaPadrao && componente->NovaEscala > 0)
        Relatorio.ScaleBy(componente->NovaEscala, 96);
}

TFormularioRL::TFormularioRL() : TFormularioDFeRL(QStringLiteral("DANFe"), kAutorPDF) {}

// Reads DANFeComponente, which is still null while the form is being constructed; called from a
// constructor it would do nothing. CriarFormulario calls it once the component is set.
void TFormularioRL::AplicarEscala()
{
    TFormularioDFeRL::AplicarEscala(DANFeComponente);
}

TfrlDANFeRL::TfrlDANFeRL() = default;

void TfrlDANFeRL::PreencherInfoDocumentoPDF()
{
    // Without a note or a component the filter keeps its title and key words as they were.
    if (!NotaImpressa || !DANFeComponente)
        return;
    const QString numero = NumeroImpresso(*NotaImpressa, DANFeComponente->FormatarNumeroDocumento);
    RLPDFFilter1.Title = QStringLiteral("DANFE - Nota fiscal nº ") + numero;
    RLPDFFilter1.KeyWords = PalavrasChaveNota(*NotaImpressa, numero, true);
}

TfrlDANFeEventoRL::TfrlDANFeEventoRL() = default;

TfrmNFeDAInutRL::TfrmNFeDAInutRL()
{
    Relatorio.PreviewOptions.StayOnTop = true;
}

// Shared report operations -----------------------------------------------------------------------

std::function<QStringList()> TDFeReportFortes::ListaImpressoras = [] {
    // A replaceable hook, called anew whenever ConfigurarRelatorio has to look for a printer, so a
    // function plugged in later applies from the next form on.
    QStringList nomes;
    for (const TSystemPrinter &p : SystemPrinters())
        nomes << p.Name;
    return nomes;
};
std::function<QString()> TDFeReportFortes::ImpressoraAtual = [] { return DefaultPrinterName(); };

void TDFeReportFortes::ConfigurarRelatorio(TRLReport &relatorio, const TFisDFeReport &componente)
{
    relatorio.ShowProgress = componente.MostraStatus;
    // The printer dialog is asked for only on a direct print; with MostraPreview it stays off even
    // when MostraSetup is set.
    relatorio.PrintDialog = componente.MostraSetup && !componente.MostraPreview;
    // NumCopias of 0 or less leaves the printer untouched as well as the copies, so a name in
    // Impressora has no effect then.
    if (componente.NumCopias() <= 0)
        return;
    // A printer already set on the report takes precedence over the system's current one as the
    // fallback.
    const QString atual =
        relatorio.PrinterName.isEmpty() ? ImpressoraAtual() : relatorio.PrinterName;
    // The printer list is queried only when a different printer is asked for by name.
    if (!componente.Impressora.isEmpty() && componente.Impressora != atual)
        relatorio.PrinterName =
            TRLReport::ChoosePrinter(componente.Impressora, ListaImpressoras(), atual);
    // The engine prints single-sided.
    relatorio.Copies = componente.NumCopias();
}

void TDFeReportFortes::AplicarMargens(TRLReport &relatorio, const TFisDFeReport &componente)
{
    relatorio.MarginTop = componente.MargemSuperior;
    relatorio.MarginBottom = componente.MargemInferior;
    relatorio.MarginLeft = componente.MargemEsquerda;
    relatorio.MarginRight = componente.MargemDireita;
}

void TDFeReportFortes::ConfigurarFiltroPDF(TRLPDFFilter &filtro, TFisDFeReport &componente,
                                           const QString &arquivo)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty())
        throw Exception(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    // Backslashes become slashes before the folder test, so "C:\notas\a.pdf" is recognised as
    // having a folder and does not get PathPDF put in front.
    nome.replace(u'\\', u'/');
    // The two parts are joined with no separator added, so PathPDF has to end in one.
    if (!nome.contains(u'/'))
        nome = componente.PathPDF() + nome;
    // mkpath creates missing parent folders too and succeeds when the folder already exists.
    const QString pasta = QFileInfo(nome).path();
    if (!QDir().mkpath(pasta))
        throw Exception(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta +
                        QStringLiteral(" não pode ser criado"));
    filtro.ShowProgress = componente.MostraStatus;
    // Callers read the resolved path back from FileName, since it can differ from the name they
    // passed in.
    filtro.FileName = nome;
}

// With `esvaziar` false the device keeps its contents and position, and the PDF is written from
// there. A device that is neither a buffer nor a file is not emptied in either case.
void TDFeReportFortes::PrepararStream(QIODevice *stream, bool esvaziar)
{
    if (!stream)
        throw EFisNFeException(QStringLiteral("AStream precisa estar definido"));
    if (!esvaziar)
        return;
    if (auto *buffer = qobject_cast<QBuffer *>(stream)) {
        // Clearing the bytes does not move the buffer's position; without the seek the next write
        // would start at the old offset and leave a gap in front of the PDF.
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto *arquivo = qobject_cast<QFileDevice *>(stream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    }
}

bool TDFeReportFortes::CarregarImagemLogo(TRLImage &imagem, const QString &logo)
{
    // The picture is cleared first, so an empty or unreadable logo does not leave the previous one
    // showing.
    imagem.Picture = QImage();
    const QString texto = logo.trimmed();
    if (texto.isEmpty())
        return false;
    // The isFile test keeps a text that names a folder from being loaded as a picture.
    if (QFileInfo::exists(texto) && QFileInfo(texto).isFile()) {
        imagem.LoadFromFile(texto);
        return true;
    }
    // The untrimmed text is used here, because bytes that look like blanks at either end belong to
    // the picture. toLatin1 gives one byte per character, so the text must carry one picture byte
    // in each character, from 0 to 255.
    if (imagem.LoadFromBytes(logo.toLatin1()))
        return true;
    imagem.Picture = QImage();
    return false;
}

void TDFeReportFortes::DimensionarLogo(TRLImage &imagem, const TExpandeLogoMarcaConfig &config)
{
    imagem.Scaled = config.Dimensionar;
    imagem.Stretch = config.Esticar;
    // One value above 0 is enough to apply all four: Largura = 120 alone also sets Top, Left and
    // Height to 0. With none above 0 the layout's own position and size stay.
    if (config.Altura > 0 || config.Esquerda > 0 || config.Topo > 0 || config.Largura > 0) {
        imagem.Top = config.Topo;
        imagem.Left = config.Esquerda;
        imagem.Height = config.Altura;
        imagem.Width = config.Largura;
    }
}

// Component --------------------------------------------------------------------------------------

TFisNFeDANFeRL::TFisNFeDANFeRL(QObject *owner) : TFisNFeDANFEClass(owner), fonte_(new TFonte(this))
{
    fonte_->setObjectName(QStringLiteral("Fonte"));
}

void TFisNFeDANFeRL::SetExibeEAN(bool v)
{
    // Together with SetTipoDANFE this keeps one rule: the portrait type never has the EAN on. A
    // request made under tiRetrato is dropped, not remembered, so the type has to be set before
    // the EAN.
    exibeEAN_ = TipoDANFE() == TFisTipoImpressao::tiRetrato ? false : v;
}

void TFisNFeDANFeRL::SetTipoDANFE(TFisTipoImpressao v)
{
    TFisNFeDANFEClass::SetTipoDANFE(v);
    // Leaving portrait later does not bring the earlier choice back; SetExibeEAN must be called
    // again.
    if (v == TFisTipoImpressao::tiRetrato)
        exibeEAN_ = false;
}

QString TFisNFeDANFeRL::ClasseLayoutDANFE() const
{
    // Etiqueta counts only when the type is neither landscape nor simplified: with tiPaisagem and
    // Etiqueta set, the result is still TfrlDANFeRLPaisagem.
    switch (TipoDANFE()) {
    case TFisTipoImpressao::tiPaisagem:
        return QStringLiteral("TfrlDANFeRLPaisagem");
    case TFisTipoImpressao::tiSimplificado:
        return QStringLiteral("TfrlDANFeRLSimplificado");
    default:
        return Etiqueta ? QStringLiteral("TfrlDANFeRLEtiqueta")
                        : QStringLiteral("TfrlDANFeRLRetrato");
    }
}

void TFisNFeDANFeRL::RegistrarFormulario(const QString &classe, TFabricaFormulario fabrica)
{
    // Inserting replaces an earlier factory of the same name. Removing one of the built-in names
    // does not disable it, because CriarFormulario then falls back to its own layout.
    if (fabrica)
        FormulariosRegistrados().insert(classe, std::move(fabrica));
    else
        FormulariosRegistrados().remove(classe);
}

// Raised both when no form can be built and when the form built is not of the base type
// CriarFormularioDe asked for.
void TFisNFeDANFeRL::NaoDisponivel(const QString &classe)
{
    throw EFisNFeException(QStringLiteral("Função ainda não disponível: ") + classe);
}

std::unique_ptr<TFormularioRL> TFisNFeDANFeRL::CriarFormulario(const QString &classe)
{
    // An unknown name yields an empty function, which is what lets the built-in layouts below step
    // in.
    auto fabrica = FormulariosRegistrados().value(classe);
    // The layouts built here, unless one was registered in their place.
    if (!fabrica && classe == QLatin1String("TfrlDANFeRLRetrato"))
        fabrica = [] { return std::make_unique<TfrlDANFeRLRetrato>(); };
    if (!fabrica && classe == QLatin1String("TfrlDANFeRLPaisagem"))
        fabrica = [] { return std::make_unique<TfrlDANFeRLPaisagem>(); };
    if (!fabrica && classe == QLatin1String("TfrlDANFeRLSimplificado"))
        fabrica = [] { return std::make_unique<TfrlDANFeRLSimplificado>(); };
    if (!fabrica && classe == QLatin1String("TfrlDANFeRLEtiqueta"))
        fabrica = [] { return std::make_unique<TfrlDANFeRLEtiqueta>(); };
    if (!fabrica && classe == QLatin1String("TfrlDANFeEventoRLRetrato"))
        fabrica = [] { return std::make_unique<TfrlDANFeEventoRLRetrato>(); };
    if (!fabrica && classe == QLatin1String("TfrmNFeDAInutRLRetrato"))
        fabrica = [] { return std::make_unique<TfrmNFeDAInutRLRetrato>(); };
    // A factory that returns null is treated like a name with no factory.
    std::unique_ptr<TFormularioRL> form = fabrica ? fabrica() : nullptr;
    if (!form)
        NaoDisponivel(classe);
    // The component has to be set before AplicarEscala, which reads the scale through it and would
    // otherwise do nothing.
    form->DANFeComponente = this;
    form->AplicarEscala();
    ConfigurarRelatorio(form->Relatorio);
    return form;
}

void TFisNFeDANFeRL::ConfigurarRelatorio(TRLReport &relatorio)
{
    TDFeReportFortes::ConfigurarRelatorio(relatorio, *this);
}

// A given note stands alone and need not belong to the component. Without one, the list points
// into the component's own notes, so that collection must not change while the list is in use. No
// note and no component gives an empty list.
QList<const TNFe *> TFisNFeDANFeRL::NotasDaChamada(const TNFe *nfe)
{
    QList<const TNFe *> notas;
    if (nfe) {
        notas << nfe;
    } else if (TFisNFe *componente = FisNFe()) {
        for (int i = 0; i < componente->NotasFiscais().Count(); ++i)
            notas << &componente->NotasFiscais().Items(i)->NFe();
    }
    return notas;
}

std::unique_ptr<TfrlDANFeRL> TFisNFeDANFeRL::CriarDANFE(const TNFe &nfe, bool pdf)
{
    const QString classe = ClasseLayoutDANFE();
    std::unique_ptr<TfrlDANFeRL> resultado = CriarFormularioDe<TfrlDANFeRL>(classe);
    // These are set after construction, so a layout's constructor cannot use the note or the PDF
    // width adjustment; it has to read them when the report is prepared.
    resultado->NotaImpressa = &nfe;
    resultado->AjusteLarguraPDF = pdf ? 10 : 0;
    return resultado;
}

QString TFisNFeDANFeRL::NomeArquivoPDF(const QString &padrao)
{
    // NomeDocumento wins over the default. Any suffix it has is kept: "nota" becomes "nota.pdf",
    // while "nota.v2" stays as it is.
    QString nome = NomeDocumento().isEmpty() ? padrao : NomeDocumento();
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".pdf");
    return PathPDF() + nome;
}

void TFisNFeDANFeRL::GravarPDF(TFormularioRL &form, QIODevice *stream, const QString &arquivo)
{
    // With a stream, `arquivo` is ignored and no folder is created. For a file, the name is
    // resolved before Prepare, so a bad name or folder raises before the report is laid out.
    if (stream) {
        form.RLPDFFilter1.ShowProgress = MostraStatus;
        form.RLPDFFilter1.Save(form.Relatorio.Prepare(), stream);
    } else {
        TDFeReportFortes::ConfigurarFiltroPDF(form.RLPDFFilter1, *this, arquivo);
        form.RLPDFFilter1.Save(form.Relatorio.Prepare());
    }
}

// DANFE ------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<TfrlDANFeRL>>
TFisNFeDANFeRL::CriarCadeiaDANFE(const QList<const TNFe *> &notas, bool pdf)
{
    // The forms own the linked reports, so the caller must keep this vector until the print or
    // save has ended.
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    for (const TNFe *nota : notas) {
        std::unique_ptr<TfrlDANFeRL> form = CriarDANFE(*nota, pdf);
        form->RLNFe.ResetPageNumber = true;
        // Links the previous note's report to this one, so three notes run 1, 2, 3 from the first.
        // This comes before push_back, while back() is still the previous form. The pointer stays
        // valid when the vector grows, because only the unique_ptr moves, not the form.
        if (!forms.empty())
            forms.back()->RLNFe.NextReport = &form->RLNFe;
        forms.push_back(std::move(form));
    }
    return forms;
}

void TFisNFeDANFeRL::ImprimirDANFE(const TNFe *nfe)
{
    const QList<const TNFe *> notas = NotasDaChamada(nfe);
    if (notas.isEmpty())
        return;
    const auto forms = CriarCadeiaDANFE(notas, false);
    // Only the first report is started; the others follow through NextReport.
    TRLReport &primeiro = forms.front()->RLNFe;
    if (MostraPreview) {
        // The filter belongs to the last form of the chain, which `forms` keeps alive during the
        // preview.
        primeiro.SaveFilter = &forms.back()->RLPDFFilter1;
        primeiro.Preview();
    } else {
        primeiro.Print();
    }
}

void TFisNFeDANFeRL::ImprimirDANFECancelado(const TNFe *nfe)
{
    // Cancelled notes get no steps of their own here; the base class handles the whole call.
    TFisNFeDANFEClass::ImprimirDANFECancelado(nfe);
}

void TFisNFeDANFeRL::ImprimirDANFEPDF(const TNFe *nfe)
{
    // Cleared first, so a call with no notes or one that fails early does not leave the names of a
    // previous run.
    SetArquivoPDF(QString());
    const QList<const TNFe *> notas = NotasDaChamada(nfe);
    // Several notes under one document name each get their key in the name, so no file
    // overwrites another.
    const bool varias = !nfe && notas.size() > 1 && !NomeDocumento().isEmpty();
    QStringList nomes;
    try {
        for (int i = 0; i < notas.size(); ++i) {
            // IndiceNota follows the loop only when the component's notes are walked; a note given
            // by the caller leaves it untouched.
            if (!nfe)
                IndiceNota = i;
            const TNFe &nota = *notas.at(i);
            const QString chave = ChaveDaNota(nota);
            // With two notes and NomeDocumento "lote.pdf" the files are "lote-<key>.pdf", one for
            // each key. Without NomeDocumento each is "<key>-nfe.pdf".
            QString arquivo;
            if (varias)
                arquivo = PathPDF() + QFileInfo(NomeDocumento()).completeBaseName() + u'-' + chave +
                          QStringLiteral(".pdf");
            else
                arquivo = NomeArquivoPDF(chave + QStringLiteral("-nfe.pdf"));
            std::unique_ptr<TfrlDANFeRL> form = CriarDANFE(nota, true);
            TDFeReportFortes::ConfigurarFiltroPDF(form->RLPDFFilter1, *this, arquivo);
            form->PreencherInfoDocumentoPDF();
            form->RLPDFFilter1.Save(form->RLNFe.Prepare());
            nomes << form->RLPDFFilter1.FileName;
            // Updated after each file, so if the third note fails, ArquivoPDF still lists the two
            // already written.
            SetArquivoPDF(nomes.join(kCrLfRL));
        }
    } catch (...) {
        // IndiceNota goes back to 0 on failure as well as on success, so later calls do not start
        // from the note that failed.
        if (!nfe)
            IndiceNota = 0;
        throw;
    }
    if (!nfe)
        IndiceNota = 0;
}

void TFisNFeDANFeRL::ImprimirDANFEPDFStream(QIODevice *stream, const TNFe *nfe)
{
    // The stream is emptied before the notes are looked up, so a call without notes leaves it
    // empty.
    TDFeReportFortes::PrepararStream(stream, true);
    const QList<const TNFe *> notas = NotasDaChamada(nfe);
    if (notas.isEmpty())
        return;
    // Several notes go into one PDF, each numbering its pages from 1.
    const auto forms = CriarCadeiaDANFE(notas, true);
    // Title and key words describe the first note alone, even when several share the PDF.
    forms.front()->PreencherInfoDocumentoPDF();
    GravarPDF(*forms.front(), stream, QString());
}

// Events -----------------------------------------------------------------------------------------

QList<QPair<const TInfEventoCollectionItem *, const TNFe *>>
TFisNFeDANFeRL::EventosDaChamada(const TNFe *nfe)
{
    // A given note is paired with every event without comparing keys. Without one, each event gets
    // the first loaded note with its key, or null when none matches, so whatever uses the pairs
    // must accept a null note.
    QList<QPair<const TInfEventoCollectionItem *, const TNFe *>> pares;
    TFisNFe *componente = FisNFe();
    if (!componente)
        return pares;
    const EventoNFe::TInfEventoCollection &eventos = *componente->EventoNFe().Evento;
    const QList<const TNFe *> notas = NotasDaChamada(nullptr);
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem *evento = eventos.Items(i);
        const TNFe *nota = nfe;
        if (!nfe && !notas.isEmpty()) {
            // The prefix is taken off on both sides, so a key stored with "NFe" still matches one
            // stored without it.
            const QString chave = SemPrefixo(evento->InfEvento->chNFe, QStringLiteral("NFe"));
            for (const TNFe *n : notas)
                if (ChaveDaNota(*n) == chave) {
                    nota = n;
                    break;
                }
        }
        pares.append({evento, nota});
    }
    return pares;
}

std::unique_ptr<TfrlDANFeEventoRL>
TFisNFeDANFeRL::CriarEvento(const TInfEventoCollectionItem &evento, const TNFe *nfe)
{
    const QString classe = QStringLiteral("TfrlDANFeEventoRLRetrato");
    std::unique_ptr<TfrlDANFeEventoRL> resultado = CriarFormularioDe<TfrlDANFeEventoRL>(classe);
    resultado->EventoImpresso = &evento;
    resultado->NotaImpressa = nfe;
    return resultado;
}

void TFisNFeDANFeRL::ImprimirEVENTO(const TNFe *nfe)
{
    // Events are not chained as notes are: each has its own form and its own preview or print job.
    for (const auto &[evento, nota] : EventosDaChamada(nfe)) {
        std::unique_ptr<TfrlDANFeEventoRL> form = CriarEvento(*evento, nota);
        if (MostraPreview) {
            form->RLEvento.SaveFilter = &form->RLPDFFilter1;
            // The report title is the note's key, so an event without a note keeps the default
            // one.
            if (nota)
                form->RLEvento.Title = ChaveDaNota(*nota);
            form->RLEvento.Preview();
        } else {
            form->RLEvento.Print();
        }
    }
}

namespace {

void PreencherInfoEvento(TfrlDANFeEventoRL &form, const TFisNFeDANFEClass &danfe)
{
    // An event without a note is still printed, only with no title or key words taken from a note.
    if (!form.NotaImpressa)
        return;
    const QString numero = NumeroImpresso(*form.NotaImpressa, danfe.FormatarNumeroDocumento);
    form.RLPDFFilter1.Title = QStringLiteral("Evento - Nota fiscal nº ") + numero;
    form.RLPDFFilter1.KeyWords = PalavrasChaveNota(*form.NotaImpressa, numero, true);
}

} // namespace

void TFisNFeDANFeRL::ImprimirEVENTOPDF(const TNFe *nfe)
{
    SetArquivoPDF(QString());
    QStringList nomes;
    for (const auto &[evento, nota] : EventosDaChamada(nfe)) {
        std::unique_ptr<TfrlDANFeEventoRL> form = CriarEvento(*evento, nota);
        // The default name comes from the event's own Id without "ID", not from the note's key, so
        // two events of one note get different default names.
        const QString arquivo =
            NomeArquivoPDF(SemPrefixo(evento->InfEvento->Id, QStringLiteral("ID")) +
                           QStringLiteral("-procEventoNFe.pdf"));
        TDFeReportFortes::ConfigurarFiltroPDF(form->RLPDFFilter1, *this, arquivo);
        PreencherInfoEvento(*form, *this);
        // The filter has its file name, title and key words by now; they must be in place before
        // Save writes the document.
        form->RLPDFFilter1.Save(form->RLEvento.Prepare());
        nomes << form->RLPDFFilter1.FileName;
        SetArquivoPDF(nomes.join(kCrLfRL));
    }
}

void TFisNFeDANFeRL::ImprimirEVENTOPDFStream(QIODevice *stream, const TNFe *nfe)
{
    // Unlike the DANFE stream, this one is not emptied; the PDF starts at its current position.
    TDFeReportFortes::PrepararStream(stream, false);
    auto pares = EventosDaChamada(nfe);
    // True when the caller gave a note or the component has none loaded; the list is then cut down
    // to a single event.
    const bool porNota = nfe || NotasDaChamada(nullptr).isEmpty();
    if (porNota && !pares.isEmpty()) {
        // The first event of the given note, else the first event without a note.
        QPair<const TInfEventoCollectionItem *, const TNFe *> escolhido{pares.front().first,
                                                                        nullptr};
        // EventosDaChamada paired every event with this note unchecked, so the keys are compared
        // here to find one that really belongs to it.
        if (nfe)
            for (const auto &par : pares)
                if (SemPrefixo(par.first->InfEvento->chNFe, QStringLiteral("NFe")) ==
                    ChaveDaNota(*nfe)) {
                    escolhido = {par.first, nfe};
                    break;
                }
        pares = {escolhido};
    }
    for (const auto &[evento, nota] : pares) {
        std::unique_ptr<TfrlDANFeEventoRL> form = CriarEvento(*evento, nota);
        PreencherInfoEvento(*form, *this);
        GravarPDF(*form, stream, QString());
    }
}

// Number voiding ---------------------------------------------------------------------------------

std::unique_ptr<TfrmNFeDAInutRL> TFisNFeDANFeRL::CriarInutilizacao(const TNFe *nfe)
{
    TFisNFe *componente = FisNFe();
    // The voiding data live in the linked component, so it is required even when a note is given.
    if (!componente)
        throw EFisNFeException(QStringLiteral(
            "Nenhum componente NF-e associado ao DANFE para imprimir a inutilização."));
    const QString classe = QStringLiteral("TfrmNFeDAInutRLRetrato");
    std::unique_ptr<TfrmNFeDAInutRL> resultado = CriarFormularioDe<TfrmNFeDAInutRL>(classe);
    resultado->InutilizacaoImpressa = &componente->InutNFe();
    resultado->NotaImpressa = nfe;
    // The note is optional and here supplies just the PDF's title and key words. Its number is
    // formatted whatever FormatarNumeroDocumento says, and the total is left out.
    if (nfe) {
        const QString numero = NumeroImpresso(*nfe, true);
        resultado->RLPDFFilter1.Title = QStringLiteral("Inutilização - Nota fiscal nº ") + numero;
        resultado->RLPDFFilter1.KeyWords = PalavrasChaveNota(*nfe, numero, false);
    }
    return resultado;
}

void TFisNFeDANFeRL::ImprimirINUTILIZACAO(const TNFe *nfe)
{
    std::unique_ptr<TfrmNFeDAInutRL> form = CriarInutilizacao(nfe);
    if (MostraPreview) {
        // The filter given to the preview is part of the form, so the form has to outlive it.
        form->RLNFeInut.SaveFilter = &form->RLPDFFilter1;
        form->RLNFeInut.Preview();
    } else {
        form->RLNFeInut.Print();
    }
}

void TFisNFeDANFeRL::ImprimirINUTILIZACAOPDF(const TNFe *nfe)
{
    std::unique_ptr<TfrmNFeDAInutRL> form = CriarInutilizacao(nfe);
    // Without NomeDocumento, an Id of "ID35" gives "35-procInutNFe.pdf" under PathPDF.
    const QString arquivo =
        NomeArquivoPDF(SemPrefixo(form->InutilizacaoImpressa->Id, QStringLiteral("ID")) +
                       QStringLiteral("-procInutNFe.pdf"));
    SetArquivoPDF(arquivo);
    // Must come before GravarPDF, which prepares the report; a pen width changed after that would
    // not reach the PDF.
    form->AjustarRetangulosPDF();
    GravarPDF(*form, nullptr, arquivo);
}

void TFisNFeDANFeRL::ImprimirINUTILIZACAOPDFStream(QIODevice *stream, const TNFe *nfe)
{
    // The stream is checked before the form is built, so a null one raises its own error even when
    // no component is linked. Existing contents are kept.
    TDFeReportFortes::PrepararStream(stream, false);
    std::unique_ptr<TfrmNFeDAInutRL> form = CriarInutilizacao(nfe);
    form->AjustarRetangulosPDF();
    GravarPDF(*form, stream, QString());
}
