/*
 * Lays out the label on a strip of four bands and fills them from the note while it prints. The
 * constructor creates the controls under their design names and hooks a handler to each band; the
 * handlers later look the controls up by those names and write the texts. The report's own handler
 * sets the title and margins, and each band's handler fills that band. NotaImpressa and
 * DANFeComponente must both be set before the bands print, as the band handlers read them
 * directly.
 */
#include "documents/nfe/danfe/frlDANFeRLEtiqueta.h"

#include "documents/core/FisConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"

namespace {

// The box at the right is measured from this width: it starts at 152, so its strip and labels are
// 340 - 152 = 188 pixels wide.
constexpr int kLarguraEtiqueta = 340;

} // namespace

TfrlDANFeRLEtiqueta::TfrlDANFeRLEtiqueta() : TfrlDANFeRLEstreito(kLarguraEtiqueta)
{
    RLNFe.Title = QStringLiteral("DANFe - Etiqueta");
    RLNFe.SetCustomPaper(110, 0);
    const int L = kLarguraEtiqueta;

    RLb02_Emitente = Banda(TRLBandType::Title, true);
    auto *logo = RLb02_Emitente->Add<TRLImage>();
    logo->Left = 5;
    logo->Top = 3;
    logo->Center = true;
    logo->Scaled = true;
    // Add knows no name, so the logo is entered by hand; RLb02_EmitenteBeforePrint finds it
    // through this entry.
    controles_.insert(QStringLiteral("rliLogo"), logo);
    // The DANFE box at the right; the emitter's memo in the column under the logo (at the
    // logo's place without one, where the band is at least 80 pixels high).
    RLb02_Emitente->AutoExpand = true;
    const int direita = 152;
    Faixa(*RLb02_Emitente, QStringLiteral("RLlTitulo"), 3, QStringLiteral("DANFE Simplificada"),
          direita, L - direita);
    Rotulo(*RLb02_Emitente, QStringLiteral("RLlTipoEmissao"), direita, 25, L - direita,
           QStringLiteral("EMISSÃO NORMAL"), 16, false, TRLAlignment::Center);
    Rotulo(*RLb02_Emitente, QString(), direita + 4, 47, 80, QStringLiteral("0 - ENTRADA"), 11,
           true);
    Rotulo(*RLb02_Emitente, QString(), direita + 4, 61, 80, QStringLiteral("1 - SAÍDA"), 11, true);
    // The frame shares its left edge (152 + 88 = 240) and its width of 22 with the RLlEntradaSaida
    // label below, which keeps the centred digit in the middle of the frame.
    auto *caixa = RLb02_Emitente->Add<TRLDraw>();
    caixa->Left = direita + 88;
    caixa->Top = 47;
    caixa->Width = 22;
    caixa->Height = 26;
    Rotulo(*RLb02_Emitente, QStringLiteral("RLlEntradaSaida"), direita + 88, 51, 22, QString(), 13,
           true, TRLAlignment::Center);
    Rotulo(*RLb02_Emitente, QStringLiteral("RLlNumero"), direita, 77, L - direita, QString(), 13);
    Rotulo(*RLb02_Emitente, QStringLiteral("RLlEmissao"), direita, 94, L - direita, QString(), 13);
    Memo(*RLb02_Emitente, QStringLiteral("RLMemo1"), 5, 84, direita - 10, 11);
    AoImprimir(RLb02_Emitente, [this] { RLb02_EmitenteBeforePrint(); });

    rlb01_Chave = Banda(TRLBandType::Title, false);
    Faixa(*rlb01_Chave, QString(), 2, QStringLiteral("Chave de Acesso para Consulta"));
    CriarChave(*rlb01_Chave, 26);
    AoImprimir(rlb01_Chave, [this] { rlb01_ChaveBeforePrint(); });

    RLb04_Destinatario = Banda(TRLBandType::Detail, true);
    Faixa(*RLb04_Destinatario, QString(), 3, QStringLiteral("Destinatário"));
    CriarDestinatario(*RLb04_Destinatario, 26, 44);
    AoImprimir(RLb04_Destinatario, [this] { RLb04_DestinatarioBeforePrint(); });

    RLBand1 = Banda(TRLBandType::Detail, true);
    Faixa(*RLBand1, QString(), 3, QStringLiteral("Dados Adicionais"));
    TRLMemo *memo = Memo(*RLBand1, QStringLiteral("RLMemoInfAd"), 5, 26, L - 10, 13);
    // The last line follows the memo as it grows.
    Rotulo(*RLBand1, QString(), 5, 44, 20, QStringLiteral("."), 13)->Holder = memo;
    AoImprimir(RLBand1, [this] { RLBand1BeforePrint(); });
}

void TfrlDANFeRLEtiqueta::RLNFeBeforePrint()
{
    // Without a note or a component the designed texts stay as they are.
    if (!NotaImpressa || !DANFeComponente)
        return;
    PrepararTituloMargens();
    if (DANFeComponente->Etiqueta)
        Definir(QStringLiteral("RLlTitulo"), QStringLiteral("DANFE Etiqueta"));
}

void TfrlDANFeRLEtiqueta::RLb02_EmitenteBeforePrint()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;
    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    // Place and size go back to the configured values first, because DimensionarLogo and
    // CarregarLogo then work on this frame.
    logo->Left = 5;
    logo->Top = 3;
    logo->Width = d.TamanhoLogoWidth;
    logo->Height = d.TamanhoLogoHeight;
    TDFeReportFortes::DimensionarLogo(*logo, d.ExpandeLogoMarcaConfig());
    CarregarLogo();
    if (n.ide.tpEmis == TFisTipoEmissao::teContingencia || n.ide.tpEmis == TFisTipoEmissao::teFSDA)
        Definir(QStringLiteral("RLlTipoEmissao"), QStringLiteral("CONTINGENCIA FS-DA"));
    Definir(QStringLiteral("RLlEntradaSaida"), ConverteTipoNFParaStr(n.ide.tpNF));
    Definir(QStringLiteral("RLlNumero"), TextoNumero());
    Definir(QStringLiteral("RLlEmissao"), TextoEmissao());
}

void TfrlDANFeRLEtiqueta::RLb04_DestinatarioBeforePrint()
{
    PreencherDestinatario();
}

void TfrlDANFeRLEtiqueta::RLBand1BeforePrint()
{
    // Heading and text share one memo, so the heading prints even when infCpl is empty.
    Definir(QStringLiteral("RLMemoInfAd"),
            QStringLiteral("Informações Adicionais:\r\n") + NotaImpressa->infAdic.infCpl);
}
