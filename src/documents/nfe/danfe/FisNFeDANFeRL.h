#pragma once

// TFisNFeDANFeRL: the DANFE component on the band engine. It prints, previews or writes to a PDF
// file or stream the DANFE of one note or of every note of the linked component, the prints of
// its events and of its number voiding. The layouts are forms on TfrlDANFeRL,
// TfrlDANFeEventoRL and TfrmNFeDAInutRL registered by class name; an entry point whose layout
// is not registered raises "Função ainda não disponível: <class>".

#include "documents/nfe/danfe/FisNFeDANFEClass.h"
#include "platform/print/TRLReport.h"

#include <QColor>

#include <functional>
#include <memory>
#include <vector>

class TinutNFe;
namespace EventoNFe {
class TInfEventoCollectionItem;
}
using EventoNFe::TInfEventoCollectionItem;

enum class TNomeFonte : std::uint8_t { nfTimesNewRoman, nfCourierNew, nfArial };

// Font settings of the portrait, landscape, event and voiding layouts; a sub-component.
class TFonte : public TFisComponent
{
public:
    explicit TFonte(QObject *owner = nullptr);
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
};

class TFisNFeDANFeRL;

// What every form of a document print holds, whatever the document: its report (Arial 13
// pixels by default, the preview's caption given) and its PDF filter (the author given).
class TFormularioDFeRL
{
public:
    TFormularioDFeRL(const QString &legenda, const QString &autor);
    virtual ~TFormularioDFeRL() = default;
    TFormularioDFeRL(const TFormularioDFeRL &) = delete;
    TFormularioDFeRL &operator=(const TFormularioDFeRL &) = delete;

    TRLReport Relatorio;
    TRLPDFFilter RLPDFFilter1;

    // With the component's AlterarEscalaPadrao, rescales from the screen's 96 pixels per inch
    // to its NovaEscala; nothing without a component.
    void AplicarEscala(const TFisDFeReport *componente);
};

// What every form of the DANFE component holds besides: the component that made it and the
// note it prints (may be none).
class TFormularioRL : public TFormularioDFeRL
{
public:
    TFormularioRL();

    TFisNFeDANFeRL *DANFeComponente = nullptr;
    const TNFe *NotaImpressa = nullptr;

    void AplicarEscala();
};

// Base of the four DANFE layouts.
class TfrlDANFeRL : public TFormularioRL
{
public:
    TfrlDANFeRL();
    TRLReport &RLNFe = Relatorio;
    QColor CorDestaque = QColor(0xE5, 0xE5, 0xE5);
    int AjusteLarguraPDF = 0;
    int QuantidadeItens = 0;

    // Title and key words of the PDF from NotaImpressa.
    void PreencherInfoDocumentoPDF();
};

// Base of the event form.
class TfrlDANFeEventoRL : public TFormularioRL
{
public:
    TfrlDANFeEventoRL();
    TRLReport &RLEvento = Relatorio;
    const EventoNFe::TInfEventoCollectionItem *EventoImpresso = nullptr;
};

// Base of the number-voiding form.
class TfrmNFeDAInutRL : public TFormularioRL
{
public:
    TfrmNFeDAInutRL();
    TRLReport &RLNFeInut = Relatorio;
    const TinutNFe *InutilizacaoImpressa = nullptr;
    // Before a PDF is prepared: every rectangle of the layout gets a pen width of 1 (the
    // layout walks its own bands).
    virtual void AjustarRetangulosPDF() {}
};

// Report operations shared by every form.
class TDFeReportFortes
{
public:
    // Progress window, printer dialog and, with NumCopias above 0, printer (by name, else the
    // current one), copies and single-sided printing.
    static void ConfigurarRelatorio(TRLReport &relatorio, const TFisDFeReport &componente);
    static void AplicarMargens(TRLReport &relatorio, const TFisDFeReport &componente);
    // Raises "Erro ao gerar PDF. Arquivo não informado" for an empty name and "Erro ao gerar
    // PDF. Diretório: <pasta> não pode ser criado"; a name without folder goes to PathPDF.
    static void ConfigurarFiltroPDF(TRLPDFFilter &filtro, TFisDFeReport &componente,
                                    const QString &arquivo);
    // A file name, else the picture's bytes; false for an empty text or unreadable bytes.
    static bool CarregarImagemLogo(TRLImage &imagem, const QString &logo);
    static void DimensionarLogo(TRLImage &imagem, const TExpandeLogoMarcaConfig &config);
    // The printer names and the current printer ConfigurarRelatorio chooses among (default:
    // the system's); tests plug in their own.
    // A stream variant's device: none raises "AStream precisa estar definido"; with
    // `esvaziar` a buffer or a file is emptied first.
    static void PrepararStream(QIODevice *stream, bool esvaziar);
    static std::function<QStringList()> ListaImpressoras;
    static std::function<QString()> ImpressoraAtual;
};

class TFisNFeDANFeRL : public TFisNFeDANFEClass
{
public:
    explicit TFisNFeDANFeRL(QObject *owner = nullptr);

    QString MarcadAgua;
    int LarguraCodProd = 54;
    TFonte &Fonte() { return *fonte_; }
    bool ExibeEAN() const { return exibeEAN_; }
    virtual void SetExibeEAN(bool v);
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos = QColor(Qt::white);
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    int RecuoLogo = 0;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;
    // The national NF-e portal's address, on the portrait DANFE's second consultation line.
    QString EnderecoPortalNacional = QStringLiteral("www.nfe.fazenda.gov.br/portal");

    void SetTipoDANFE(TFisTipoImpressao v) override;

    // The layout class name a DANFE print uses for the current TipoDANFE and Etiqueta.
    QString ClasseLayoutDANFE() const;

    // Layout forms by class name ("TfrlDANFeRLRetrato", "TfrlDANFeRLPaisagem",
    // "TfrlDANFeRLSimplificado", "TfrlDANFeRLEtiqueta", "TfrlDANFeEventoRLRetrato",
    // "TfrmNFeDAInutRLRetrato"); an empty factory removes one.
    using TFabricaFormulario = std::function<std::unique_ptr<TFormularioRL>()>;
    static void RegistrarFormulario(const QString &classe, TFabricaFormulario fabrica);

    void ImprimirDANFE(const TNFe *nfe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe *nfe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe *nfe = nullptr) override;
    void ImprimirDANFEPDFStream(QIODevice *stream, const TNFe *nfe = nullptr) override;
    void ImprimirEVENTO(const TNFe *nfe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe *nfe = nullptr) override;
    void ImprimirEVENTOPDFStream(QIODevice *stream, const TNFe *nfe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe *nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe *nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDFStream(QIODevice *stream, const TNFe *nfe = nullptr) override;

private:
    void ConfigurarRelatorio(TRLReport &relatorio);
    QList<const TNFe *> NotasDaChamada(const TNFe *nfe);
    std::unique_ptr<TFormularioRL> CriarFormulario(const QString &classe);
    // The registered form of the class, which must be of the base T.
    template <class T> std::unique_ptr<T> CriarFormularioDe(const QString &classe)
    {
        std::unique_ptr<TFormularioRL> form = CriarFormulario(classe);
        if (!dynamic_cast<T *>(form.get()))
            NaoDisponivel(classe);
        return std::unique_ptr<T>(static_cast<T *>(form.release()));
    }
    [[noreturn]] static void NaoDisponivel(const QString &classe);
    std::vector<std::unique_ptr<TfrlDANFeRL>> CriarCadeiaDANFE(const QList<const TNFe *> &notas,
                                                               bool pdf);
    std::unique_ptr<TfrlDANFeRL> CriarDANFE(const TNFe &nfe, bool pdf);
    QString NomeArquivoPDF(const QString &padrao);
    // The events with the note each is printed with.
    QList<QPair<const EventoNFe::TInfEventoCollectionItem *, const TNFe *>>
    EventosDaChamada(const TNFe *nfe);
    std::unique_ptr<TfrlDANFeEventoRL>
    CriarEvento(const EventoNFe::TInfEventoCollectionItem &evento, const TNFe *nfe);
    std::unique_ptr<TfrmNFeDAInutRL> CriarInutilizacao(const TNFe *nfe);
    void GravarPDF(TFormularioRL &form, QIODevice *stream, const QString &arquivo);

    TFonte *fonte_; // child of this component
    bool exibeEAN_ = false;
};
