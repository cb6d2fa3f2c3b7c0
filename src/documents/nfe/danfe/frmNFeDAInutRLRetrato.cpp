/*
 * Draws the voiding print in two stages. The constructor builds a fixed design of bands, labels
 * and cells and files the ones that receive data in controles_ under their design names;
 * RLInutBeforePrint then runs when the report starts and writes the values into them through
 * Definir. Those names are plain strings, so a name used while filling has to match one given
 * while building. The second shared list, bandas_, lets the font name and the PDF line width be
 * applied to the whole form in one pass.
 */
#include "documents/nfe/danfe/frmNFeDAInutRLRetrato.h"

#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The thin frames of the print: drawn 2 pixels wide in the design.
constexpr int kCanetaDesenho = 2;

} // namespace

const QString TfrmNFeDAInutRLRetrato::CreditoRodape =
    QStringLiteral("Orvalek - impressão de documentos fiscais");

// Positions are in the design's pixels, on a page 740 wide. The texts set here are captions and
// starting values; the data comes later, because the note and the voiding are not known yet when
// the form is made.
TfrmNFeDAInutRLRetrato::TfrmNFeDAInutRLRetrato()
{
    RLNFeInut.Title = QStringLiteral("Inutilização - Retrato");
    RLNFeInut.DefaultFont = FonteRL(QStringLiteral("Times New Roman"), 13, false);
    // Bands have to be made through this helper: one added straight to the report would be missing
    // from bandas_, so it would keep its design font and its 2 pixel frames in the PDF.
    const auto banda = [this](TRLBandType tipo) {
        TRLBand *b = RLNFeInut.AddBand(tipo);
        bandas_.push_back(b);
        return b;
    };
    const auto moldura = [](TRLBand &b, int altura) {
        TRLDraw *d = b.Add<TRLDraw>();
        d->Width = 740;
        d->Height = altura;
        d->PenWidth = kCanetaDesenho;
        return d;
    };

    rlb_01_Titulo = banda(TRLBandType::Title);
    rlb_01_Titulo->AutoSize = true;
    moldura(*rlb_01_Titulo, 66);
    Rotulo(*rlb_01_Titulo, QStringLiteral("rllTitulo"), 4, 6, 732,
           QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), 16, true, TRLAlignment::Center);
    Rotulo(*rlb_01_Titulo, QStringLiteral("rllTexto1"), 4, 28, 732,
           QStringLiteral("Não possui valor fiscal, simples representação do fato indicado "
                          "abaixo."),
           13, false, TRLAlignment::Center);
    Rotulo(*rlb_01_Titulo, QStringLiteral("rllTexto2"), 4, 45, 732,
           QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 13, false,
           TRLAlignment::Center);

    // Hidden, yet its cells are still registered, so RLInutBeforePrint can fill them whenever
    // there is a note without testing for the band.
    rlb_02_Emitente = banda(TRLBandType::Title);
    rlb_02_Emitente->AutoSize = true;
    rlb_02_Emitente->Visible = false;
    Rotulo(*rlb_02_Emitente, QString(), 4, 4, 300, QStringLiteral("EMITENTE"), 11, true);
    // Each row of cells adds up to the 740 of the frame: 500 + 240, then 380 + 240 + 120, then 380
    // + 180 + 180. Widening one cell means narrowing a neighbour and moving its left edge.
    Celula(*rlb_02_Emitente, QStringLiteral("rllRazaoSocial"), 0, 20, 500, 30,
           QStringLiteral("NOME / RAZÃO SOCIAL"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllCNPJ"), 500, 20, 240, 30, QStringLiteral("CNPJ"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllEndereco"), 0, 50, 380, 30,
           QStringLiteral("ENDEREÇO"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllBairro"), 380, 50, 240, 30,
           QStringLiteral("BAIRRO"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllCEP"), 620, 50, 120, 30, QStringLiteral("CEP"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllMunicipio"), 0, 80, 380, 30,
           QStringLiteral("MUNICÍPIO"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllFone"), 380, 80, 180, 30,
           QStringLiteral("FONE / FAX"));
    Celula(*rlb_02_Emitente, QStringLiteral("rllInscEstadual"), 560, 80, 180, 30,
           QStringLiteral("INSCRIÇÃO ESTADUAL"));

    rlb_03_Inutilizacao = banda(TRLBandType::Title);
    rlb_03_Inutilizacao->AutoSize = true;
    Rotulo(*rlb_03_Inutilizacao, QString(), 4, 6, 400, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"),
           11, true);
    // The first row is 100 + 260 + 80 + 80 + 80 + 140 = 740 wide and the second 480 + 260. The
    // second starts at 52 and is 30 high, so it ends at 82, exactly where the justification box
    // begins.
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllOrgao"), 0, 22, 100, 30,
           QStringLiteral("ORGÃO"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllTipoAmbiente"), 100, 22, 260, 30,
           QStringLiteral("AMBIENTE"), true);
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllAno"), 360, 22, 80, 30, QStringLiteral("ANO"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllModelo"), 440, 22, 80, 30,
           QStringLiteral("MODELO"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllSerie"), 520, 22, 80, 30,
           QStringLiteral("SÉRIE"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllNumeracao"), 600, 22, 140, 30,
           QStringLiteral("NÚMERAÇÃO INUTILIZADA"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllStatus"), 0, 52, 480, 30,
           QStringLiteral("STATUS"));
    Celula(*rlb_03_Inutilizacao, QStringLiteral("rllProtocolo"), 480, 52, 260, 30,
           QStringLiteral("Nº PROTOCOLO"));
    // The height of 40 is only a start. The box is registered so that RLInutBeforePrint can fit it
    // to the text; its top of 82 is repeated there and has to change in both places.
    auto *caixa = rlb_03_Inutilizacao->Add<TRLDraw>();
    caixa->Top = 82;
    caixa->Width = 740;
    caixa->Height = 40;
    caixa->PenWidth = kCanetaDesenho;
    controles_.insert(QStringLiteral("rliJustificativa"), caixa);
    Rotulo(*rlb_03_Inutilizacao, QString(), 3, 83, 300, QStringLiteral("JUSTIFICATIVA"), 7);
    // Made without Rotulo or Celula, so it is registered by hand. RLInutBeforePrint casts the
    // control of this name to TRLMemo unchecked, so the name must stay tied to a memo.
    auto *memo = rlb_03_Inutilizacao->Add<TRLMemo>();
    memo->Left = 6;
    memo->Top = 94;
    memo->Width = 728;
    memo->Font = FonteRL(QStringLiteral("Times New Roman"), 13, false);
    controles_.insert(QStringLiteral("rlmJustificativa"), memo);

    rlb_07_Rodape = banda(TRLBandType::Footer);
    rlb_07_Rodape->Height = 20;
    // Being a horizontal line and not a rectangle, it is passed over by AjustarRetangulosPDF.
    auto *linha = rlb_07_Rodape->Add<TRLDraw>();
    linha->Shape = TRLDraw::TShape::HorizontalLine;
    linha->Top = 2;
    linha->Width = 740;
    linha->Height = 1;
    Rotulo(*rlb_07_Rodape, QStringLiteral("rllDataHoraImpressao"), 0, 5, 370,
           QStringLiteral("DATA E HORA DA IMPRESSÃO: "), 9);
    Rotulo(*rlb_07_Rodape, QStringLiteral("rllblSistema"), 370, 5, 370, QString(), 9, false,
           TRLAlignment::Right);

    // The handler keeps a pointer to this form, so the form has to stay alive and at the same
    // address for as long as the report may print.
    RLNFeInut.BeforePrint = [this](TRLReport &, bool &) { RLInutBeforePrint(); };
}

TRLLabel *TfrmNFeDAInutRLRetrato::Rotulo(TRLBand &banda, const QString &nome, int esquerda,
                                         int topo, int largura, const QString &texto, int pixels,
                                         bool negrito, TRLAlignment alinhamento)
{
    TRLLabel *l =
        RotuloRL(banda, esquerda, topo, largura, texto,
                 FonteRL(QStringLiteral("Times New Roman"), pixels, negrito), alinhamento);
    // Fixed texts come with an empty name and stay out of the table; otherwise they would all
    // share the empty key and replace one another.
    if (!nome.isEmpty())
        controles_.insert(nome, l);
    return l;
}

// Registers the control that CelulaRL returns, with a 7 pixel caption and a 13 pixel value;
// negrito affects the value alone. Unlike Rotulo it does not test the name, so each cell needs its
// own: a repeated name would replace the earlier entry.
void TfrmNFeDAInutRLRetrato::Celula(TRLBand &banda, const QString &nome, int esquerda, int topo,
                                    int largura, int altura, const QString &titulo, bool negrito)
{
    const QString familia = QStringLiteral("Times New Roman");
    controles_.insert(nome,
                      CelulaRL(banda, esquerda, topo, largura, altura, titulo, FonteRL(familia, 7),
                               FonteRL(familia, 13, negrito), kCanetaDesenho));
}

// Controle gives null for a name that was not registered, and that null is passed on to TextoRL as
// it is.
QString TfrmNFeDAInutRLRetrato::Texto(const QString &nome) const
{
    return TextoRL(Controle(nome));
}

void TfrmNFeDAInutRLRetrato::Definir(const QString &nome, const QString &texto)
{
    DefinirTextoRL(Controle(nome), texto);
}

void TfrmNFeDAInutRLRetrato::AjustarRetangulosPDF()
{
    // Takes rectangles from the 2 pixels of the design down to 1, looking at the controls a band
    // holds directly. Nothing here puts the 2 back, so the form keeps the thin frames afterwards.
    for (TRLBand *b : bandas_)
        for (const auto &c : b->Controls)
            if (auto *d = dynamic_cast<TRLDraw *>(c.get());
                d && d->Shape == TRLDraw::TShape::Rectangle)
                d->PenWidth = 1;
}

// The component, the note and the voiding are each optional: when one is null its part is skipped
// and those controls keep the text they had. The font name is applied first because the
// justification is measured further down, and its height has to be that of the font printed.
void TfrmNFeDAInutRLRetrato::RLInutBeforePrint()
{
    if (DANFeComponente) {
        TDFeReportFortes::AplicarMargens(RLNFeInut, *DANFeComponente);
        AplicarNomeFonteRL(bandas_, DANFeComponente->Fonte().Nome);
    }
    RLNFeInut.Title = QStringLiteral("Inutilização");
    if (const TNFe *n = NotaImpressa) {
        const TenderEmit &e = n->emit.enderEmit;
        Definir(QStringLiteral("rllRazaoSocial"), n->emit.xNome);
        Definir(QStringLiteral("rllCNPJ"), FormatarCNPJCPFRL(n->emit.CNPJCPF));
        // The complement follows the number after a space, and only when there is one: "Rua A",
        // "10" and "Sala 2" give "Rua A, 10 Sala 2", without the complement "Rua A, 10".
        Definir(QStringLiteral("rllEndereco"), e.xLgr + QStringLiteral(", ") + e.nro +
                                                   (e.xCpl.isEmpty() ? QString() : u' ' + e.xCpl));
        Definir(QStringLiteral("rllBairro"), e.xBairro);
        Definir(QStringLiteral("rllCEP"), FormatarCEPRL(e.CEP));
        Definir(QStringLiteral("rllMunicipio"), e.xMun);
        Definir(QStringLiteral("rllFone"), FormatarFoneRL(e.fone));
        Definir(QStringLiteral("rllInscEstadual"), n->emit.IE);
    }
    if (const TinutNFe *inut = InutilizacaoImpressa) {
        const TRetInutNFe &r = inut->RetInutNFe;
        Definir(QStringLiteral("rllOrgao"), QString::number(r.cUF));
        // Any value other than production prints the warning that the document has no fiscal
        // value.
        Definir(QStringLiteral("rllTipoAmbiente"), r.tpAmb == TFisTipoAmbiente::taProducao
                                                       ? QStringLiteral("PRODUÇÃO")
                                                       : QStringLiteral("HOMOLOGAÇÃO - SEM "
                                                                        "VALOR FISCAL"));
        Definir(QStringLiteral("rllAno"), QString::number(r.ano));
        Definir(QStringLiteral("rllModelo"), QString::number(r.mod));
        Definir(QStringLiteral("rllSerie"), QString::number(r.serie));
        // A range from 10 to 20 prints as "10 a 20", and a single number as "10 a 10".
        Definir(QStringLiteral("rllNumeracao"),
                QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin));
        Definir(QStringLiteral("rllStatus"),
                QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo);
        Definir(QStringLiteral("rllProtocolo"),
                r.nProt + u' ' + FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), r.dhRecbto));
        // The authority's reply usually carries no justification: then the request's.
        QString justificativa = r.xJust.isEmpty() ? inut->xJust : r.xJust;
        // The component's own line mark becomes a CRLF, then each CRLF becomes one LF, so the
        // split sees a single kind of break. With ";" as the mark, "a;b" ends up as two lines.
        if (DANFeComponente)
            justificativa.replace(DANFeComponente->ObterQuebraDeLinha(), QStringLiteral("\r\n"));
        justificativa.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        auto *memo = static_cast<TRLMemo *>(Controle(QStringLiteral("rlmJustificativa")));
        memo->Lines = justificativa.split(u'\n');
        // The box runs from its top at 82 to 4 pixels below the text. With the memo at 94, a text
        // 30 high gives 94 + 30 + 4 - 82 = 46. A short text also makes it smaller than the
        // designed 40. The lines must be set before this, since they are what is measured.
        Controle(QStringLiteral("rliJustificativa"))->Height =
            memo->Top + memo->MeasureHeight(memo->Width) + 4 - 82;
    }
    Definir(
        QStringLiteral("rllDataHoraImpressao"),
        QStringLiteral("DATA E HORA DA IMPRESSÃO: ") +
            FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), QDateTime::currentDateTime()));
    // Sistema "ERP" with Usuario "ana" prints "ERP - ana"; either one alone prints without the
    // dash. Sistema is trimmed, so one made of spaces counts as not set.
    QString sistema = DANFeComponente ? DANFeComponente->Sistema.trimmed() : QString();
    const QString usuario = DANFeComponente ? DANFeComponente->Usuario : QString();
    if (!usuario.isEmpty())
        sistema = sistema.isEmpty() ? usuario : sistema + QStringLiteral(" - ") + usuario;
    if (sistema.isEmpty())
        sistema = CreditoRodape;
    Definir(QStringLiteral("rllblSistema"), sistema);
}
