/*
 * Lays out one electronic invoice as a portrait sheet 740 pixels wide. The constructor creates the
 * bands and their controls at designed positions. Before printing, PrepararRelatorio moves,
 * resizes, hides and fills them from the component's settings and the note. During printing, the
 * band handlers adjust what differs from page to page and from item to item. Most controls are
 * found again by name, while the item columns are reached through one enum that indexes several
 * parallel lists. The preparation steps depend on their order, because later ones copy captions,
 * measure text or add up band heights that earlier ones have settled.
 */
#include "documents/nfe/danfe/frlDANFeRLRetrato.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The stub sentence as designed; "%s" takes the emitter's name.
const QString kRecebemosDe =
    QStringLiteral("RECEBEMOS DE %s OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                   "ELETRÔNICA INDICADA AO LADO");
// Text kinds by Tag.
constexpr int kTagTitulo = 30;
constexpr int kTagRotulo = 10;
// The values from here to kTagItem must stay consecutive: AplicarFontes tests them as one range
// when it shrinks Courier New text.
constexpr int kTagValor = 703;
constexpr int kTagConsulta = 704;
constexpr int kTagItem = 705;
// Marks long text blocks. They take their size from the complementary-information font setting and
// keep their own family unless Courier New is chosen.
constexpr int kTagMemo = 20;
constexpr int kTagEmitente = 4;
constexpr int kTagRecebemos = 1;

// Item columns: dividers from the description on (index into the divider lists).
enum ColunaItem {
    // The order is part of the layout. Each enumerator is an index into the divider, caption and
    // control-name lists below, and CriarItens treats everything from cQuantidade on as a number.
    cDescricao,
    cNCM,
    cCST,
    cCFOP,
    cUnidade,
    cQuantidade,
    cValorUnitario,
    cValorTotal,
    cDesconto,
    cBaseICMS,
    cValorICMS,
    cValorIPI,
    cAliqICMS,
    cAliqIPI,
    // Not a column but the count of columns: it sizes the lists and ends the loops, so a new
    // column goes before it and needs an entry in each list.
    cFim
};
// Left edge of each column's divider. A column runs from its own entry to the next one, and the
// last runs to the sheet's edge at 740. NCM, for example, lies between 243 and 282. Methods that
// move a divider change the line control, and this table keeps the designed position.
const int kDivisoresItens[cFim] = {56,  243, 282, 307, 330, 359, 404,
                                   455, 508, 554, 609, 650, 690, 714};
// Name of the control that prints each column's value, in enum order. CriarItens creates the
// controls under these names and AjustarColunasValores looks them up by the same names, so both
// must read them from here.
const char *const kValoresItens[cFim] = {
    "rlmDescricao",  "txtNCM",           "txtCST",        "txtCFOP",          "txtUnidade",
    "txtQuantidade", "txtValorUnitario", "txtValorTotal", "txtValorDesconto", "txtBaseICMS",
    "txtValorICMS",  "txtValorIPI",      "txtAliqICMS",   "txtAliqIPI"};

} // namespace

// Construction --------------------------------------------------------------------------------

namespace {

// Builds the settings handed to the base constructor. It is a free function because it has to run
// before the object exists; fields not set here keep their defaults.
TfrlDANFeRLFolha::TGeometria GeometriaRetrato()
{
    TfrlDANFeRLFolha::TGeometria g;
    g.textoAVista = QStringLiteral("PAGAMENTO A VISTA");
    return g;
}

} // namespace

// Creates the bands from the top of the sheet to its foot, then binds the print events. The stub
// is created twice, as a header set and as a footer set, because its position is known only when
// the note is prepared.
TfrlDANFeRLRetrato::TfrlDANFeRLRetrato() : TfrlDANFeRLFolha(GeometriaRetrato())
{
    ConfigurarRelatorio(QStringLiteral("Danfe Retrato"), 327, 740);

    CriarCanhoto(false);
    CriarEmitente();
    CriarQuadros();
    CriarItens();
    CriarRodape();
    // The footer set is added last so that it follows the ISSQN and additional-data footers
    // already created by CriarRodape.
    CriarCanhoto(true);

    // The assignments below come after this call so that they are the ones that stand for the
    // bands they name.
    LigarEventos();
    // The footers of page 1 print on page 1 only.
    const auto somentePagina1 = [this](TRLBand &, bool &imprimir) {
        imprimir = RLNFe.PageNumber() == 1;
    };
    // Only footers are switched off once printed. A stub in the header set stays marked visible
    // and is kept off later pages by the page test in somentePagina1.
    const auto depoisPagina1 = [](TRLBand &banda) {
        if (banda.BandType == TRLBandType::Footer)
            banda.Visible = false;
    };
    for (auto &conjunto : canhotos_)
        for (TRLBand *b : conjunto) {
            // Both sets get the handlers now, since PosicionarCanhoto decides later which of them
            // holds the controls.
            b->BeforePrint = somentePagina1;
            b->AfterPrint = depoisPagina1;
        }
    rlbISSQN->AfterPrint = depoisPagina1;
    // Runs after rlbDadosAdicionaisBeforePrint has placed the watermark for page 1, so the new top
    // takes effect from the next page.
    rlbDadosAdicionais->AfterPrint = [this](TRLBand &banda) {
        banda.Visible = false;
        // From page 2 on the watermark lies at top 300.
        RLNFe.Watermark.Top = 300;
    };
}

// Adds the three stub bands: the standard receipt, the bar-style receipt and the dotted separator.
// For the header set it also creates the controls and points the rlb members at the bands. The
// footer set stays empty and hidden until PosicionarCanhoto moves the controls into it.
void TfrlDANFeRLRetrato::CriarCanhoto(bool rodape)
{
    const TRLBandType tipo = rodape ? TRLBandType::Footer : TRLBandType::Header;
    TRLBand *recibo = nullptr, *barra = nullptr, *divisao = nullptr;
    if (rodape) {
        // At the foot the separator is added before the receipts, since there it must lie between
        // the body of the sheet and the stub. At the top it comes after them.
        divisao = RLNFe.AddBand(tipo);
        recibo = RLNFe.AddBand(tipo);
        barra = RLNFe.AddBand(tipo);
    } else {
        recibo = RLNFe.AddBand(tipo);
        barra = RLNFe.AddBand(tipo);
        divisao = RLNFe.AddBand(tipo);
    }
    // Slots mean the same in both sets whatever the creation order: 0 is the receipt, 1 the bar, 2
    // the separator. PosicionarCanhoto pairs the sets slot by slot and depends on this.
    canhotos_[rodape ? 1 : 0][0] = recibo;
    canhotos_[rodape ? 1 : 0][1] = barra;
    canhotos_[rodape ? 1 : 0][2] = divisao;
    recibo->Height = 57;
    barra->Height = 65;
    divisao->Height = 12;
    if (rodape) {
        for (TRLBand *b : {recibo, barra, divisao})
            b->Visible = false;
        // Stops before any control is created. The controls exist once, under one name each, and
        // are moved between sets rather than duplicated.
        return;
    }
    rlbReciboHeader = recibo;
    rlbReciboHeaderBarra = barra;
    rlbDivisaoRecibo = divisao;

    // Standard stub.
    controles_.insert(QStringLiteral("rliCanhoto"), Retangulo(*recibo, 0, 0, 740, 57));
    Rotulo(*recibo, QStringLiteral("rllRecebemosDe"), 4, 2, 596, kRecebemosDe, kTagRecebemos, 7);
    Rotulo(*recibo, QStringLiteral("rllResumo"), 4, 12, 596, QString(), 0, 8, false,
           TRLAlignment::Center);
    // The line at 25 leaves room for the summary above it, and the divider below fills the
    // remaining 57 - 25 = 32 pixels. PrepararRelatorio raises both when the summary is not shown.
    controles_.insert(QStringLiteral("rliCanhoto1"), LinhaH(*recibo, 0, 25, 602));
    controles_.insert(QStringLiteral("rliCanhoto2"), LinhaV(*recibo, 102, 25, 32));
    controles_.insert(QStringLiteral("rliCanhoto3"), LinhaV(*recibo, 602, 0, 57));
    Rotulo(*recibo, QStringLiteral("rllDataRecebimento"), 4, 28, 96,
           QStringLiteral("DATA DE RECEBIMENTO"), kTagRotulo, 7);
    Rotulo(*recibo, QStringLiteral("rllIdentificacao"), 106, 28, 494,
           QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), kTagRotulo, 7);
    Rotulo(*recibo, QStringLiteral("rllNFe"), 604, 3, 134, QStringLiteral("NF-e"), 0, 15, false,
           TRLAlignment::Center);
    Rotulo(*recibo, QStringLiteral("rllNumNF0"), 604, 22, 134, QString(), 0, 13, true,
           TRLAlignment::Center);
    Rotulo(*recibo, QStringLiteral("rllSERIE0"), 604, 38, 134, QString(), 0, 13, false,
           TRLAlignment::Center);

    // Bar-style stub (laid out by MontarCanhotoBarra).
    controles_.insert(QStringLiteral("rliBarraCanhoto"), Retangulo(*barra, 0, 0, 740, 65));
    Rotulo(*barra, QStringLiteral("rlmRecebemosDeBarra"), 4, 1, 440, QString(), kTagRecebemos, 7);
    Rotulo(*barra, QStringLiteral("rlmResumoBarra"), 4, 16, 440, QString(), 0, 8);
    controles_.insert(QStringLiteral("rliBarraLinha"), LinhaH(*barra, 0, 30, 740));
    controles_.insert(QStringLiteral("rliBarraDivisor1"), LinhaV(*barra, 102, 30, 35));
    controles_.insert(QStringLiteral("rliBarraDivisor2"), LinhaV(*barra, 447, 0, 65));
    Rotulo(*barra, QStringLiteral("rllDataRecebimentoBarra"), 4, 31, 96,
           QStringLiteral("DATA DE RECEBIMENTO"), kTagRotulo, 7);
    Rotulo(*barra, QStringLiteral("rllIdentificacaoBarra"), 106, 31, 340,
           QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), kTagRotulo, 7);
    Rotulo(*barra, QStringLiteral("rllNFeBarra"), 450, 5, 40, QStringLiteral("NF-e"), 0, 15);
    Rotulo(*barra, QStringLiteral("rllNumNFBarra"), 490, 5, 110, QString(), 0, 15, true);
    Rotulo(*barra, QStringLiteral("rllSerieBarra"), 600, 5, 138, QString(), 0, 15);
    auto *codigo = Novo<TRLBarcode>(*barra, QStringLiteral("rlbCodigoBarrasCanhoto"));
    // Code 128 set C packs two digits into each symbol, which suits a long numeric key in a narrow
    // space. The value is not set here: MontarCanhotoBarra copies it from the main barcode and
    // also resets the top and height.
    codigo->Kind = TBarcodeKind::Code128C;
    codigo->Left = 452;
    codigo->Top = 33;
    codigo->Width = 284;
    codigo->Height = 28;

    // Dotted separator.
    TRLDraw *pontilhado = LinhaH(*divisao, 0, 6, 740);
    pontilhado->Dotted = true;
    controles_.insert(QStringLiteral("rliDivisao"), pontilhado);
}

// Builds three boxes side by side with a gap of 2 pixels: emitter from 0 to 262, DANFE from 264 to
// 389 and key from 391 to 740. The boxes are 117 high and two rows of cells follow below them.
void TfrlDANFeRLRetrato::CriarEmitente()
{
    rlbEmitente = RLNFe.AddBand(TRLBandType::Header);
    TRLBand &b = *rlbEmitente;
    // A starting height only. AjustarAlturaLinhas recalculates it from the row height; 180 is what
    // its formula gives for rows of 29, that is 117 + 2 + 58 + 1 + 2.
    b.Height = 180;
    using D = TDesenho;
    CriarDesenhos(
        b,
        {// Emitter box.
         {D::Caixa, "rliEmitente", 0, 0, 262, 117},
         {D::Texto, "rllIdentificacaoEmitente", 4, 3, 254, 0, "IDENTIFICAÇAO DO EMITENTE",
          kTagRotulo, 7, false, TRLAlignment::Center},
         {D::Imagem, "rliLogo", 8, 48, 67, 63},
         {D::Memo, "rlmEmitente", 8, 18, 248, 32, "", kTagEmitente, 11, true, TRLAlignment::Center},
         {D::Memo, "rlmEndereco", 81, 43, 175, 33, "", kTagValor, 9, true},
         // DANFE box.
         {D::Caixa, "rliDANFE", 264, 0, 125, 117},
         {D::Texto, "rllDANFE", 266, 3, 121, 0, "DANFE", 0, 13, true, TRLAlignment::Center},
         {D::Texto, "rllDocumento1", 266, 20, 121, 0, "DOCUMENTO AUXILIAR", 0, 7, true,
          TRLAlignment::Center},
         {D::Texto, "rllDocumento2", 266, 29, 121, 0, "DA NOTA FISCAL", 0, 7, true,
          TRLAlignment::Center},
         {D::Texto, "rllDocumento3", 266, 38, 121, 0, "ELETRÔNICA", 0, 7, true,
          TRLAlignment::Center},
         {D::Texto, "rllTipoEntrada", 272, 52, 70, 0, "0 - ENTRADA", 0, 8},
         {D::Texto, "rllTipoSaida", 272, 63, 70, 0, "1 - SAÍDA", 0, 8},
         {D::Caixa, "rliEntradaSaida", 350, 50, 25, 25},
         {D::Texto, "rllEntradaSaida", 350, 55, 25, 0, "", 0, 13, true, TRLAlignment::Center},
         {D::Texto, "rllNumNF1", 266, 80, 121, 0, "", 0, 9, true, TRLAlignment::Center},
         {D::Texto, "rllSERIE1", 266, 92, 121, 0, "", 0, 8, false, TRLAlignment::Center},
         {D::Pagina, "rliFolha", 266, 103, 121, 11, "fl. ", 0, 9, false, TRLAlignment::Center},
         // Key box.
         {D::Caixa, "rliChave", 391, 0, 349, 117},
         {D::Texto, "rllXmotivo", 393, 10, 345, 0, "", 0, 19, true, TRLAlignment::Center, true},
         {D::Barras, "rlbCodigoBarras", 405, 4, 321, 38},
         {D::Horizontal, "rliChave2", 391, 44, 349, 0},
         {D::Texto, "rllChaveAcesso", 395, 46, 200, 0, "CHAVE DE ACESSO", kTagRotulo, 7},
         {D::Texto, "rllChave", 395, 55, 341, 0, "", 0, 11, true, TRLAlignment::Center},
         {D::Horizontal, "rliChave3", 391, 70, 349, 0},
         {D::Texto, "rllDadosVariaveis1a", 393, 74, 345, 0,
          "Consulta de autenticidade no portal nacional da NF-e", kTagConsulta, 9, false,
          TRLAlignment::Center},
         {D::Texto, "rllDadosVariaveis1b", 393, 87, 345, 0, "", kTagConsulta, 9, false,
          TRLAlignment::Center},
         {D::Texto, "rllDadosVariaveis1c", 393, 100, 345, 0, "ou no site da Sefaz Autorizadora",
          kTagConsulta, 9, false, TRLAlignment::Center},
         {D::Barras, "rlbCodigoBarrasFS", 405, 74, 321, 38, "", 0, 0, false, TRLAlignment::Left,
          false, true}});

    // Rows under the boxes (placed by AjustarAlturaLinhas).
    TRLLabel *protocolo =
        LinhaQuadro(&b, 119, 0,
                    {{QStringLiteral("NATUREZA DE OPERAÇÃO|rllNatOperacao"), 0},
                     {QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO|rllDadosVariaveis3"), 391}})
            .celulas[1]
            .titulo;
    // Gives the cell's caption a name of its own, so that it can be looked up and changed
    // separately from the value rllDadosVariaveis3.
    controles_.insert(QStringLiteral("rllDadosVariaveis3_Descricao"), protocolo);
    // Each cell is written as its title, a bar and the name of its value control, followed by the
    // cell's left edge. The two integers before the list are the top of the first row and the
    // index of this row.
    LinhaQuadro(&b, 119, 1,
                {{QStringLiteral("INSCRIÇÃO ESTADUAL|rllInscricaoEstadual"), 0},
                 {QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB.|rllInscrEstSubst"), 248},
                 {QStringLiteral("CNPJ / CPF|rllCNPJ"), 495}});
}

// Creates the boxes between the emitter and the items in reading order. Heights of the boxes made
// of cell rows are left to AjustarAlturaLinhas; the invoice, grid and warning bands get their
// starting heights here.
void TfrlDANFeRLRetrato::CriarQuadros()
{
    const auto titulo = [this](TRLBand &b, const QString &texto) {
        Rotulo(b, QString(), 0, 0, 740, texto, kTagTitulo, 8, true);
    };
    rlbDestinatario = RLNFe.AddBand(TRLBandType::Title);
    titulo(*rlbDestinatario, QStringLiteral("DESTINATÁRIO / REMETENTE"));
    LinhaQuadro(rlbDestinatario, 12, 0,
                {{QStringLiteral("NOME / RAZÃO SOCIAL|rllDestNome"), 0},
                 {QStringLiteral("CNPJ / CPF|rllDestCNPJ"), 438},
                 {QStringLiteral("DATA DA EMISSÃO|rllEmissao"), 612}});
    LinhaQuadro(rlbDestinatario, 12, 1,
                {{QStringLiteral("ENDEREÇO|rllDestEndereco"), 0},
                 {QStringLiteral("BAIRRO / DISTRITO|rllDestBairro"), 340},
                 {QStringLiteral("CEP|rllDestCEP"), 530},
                 {QStringLiteral("DATA SAÍDA / ENTRADA|rllSaida"), 612}});
    LinhaQuadro(rlbDestinatario, 12, 2,
                {{QStringLiteral("MUNICÍPIO|rllDestCidade"), 0},
                 {QStringLiteral("FONE / FAX|rllDestFone"), 290},
                 {QStringLiteral("UF|rllDestUF"), 430},
                 {QStringLiteral("INSCRIÇÃO ESTADUAL|rllDestIE"), 465},
                 {QStringLiteral("HORA DA SAÍDA|rllHoraSaida"), 612}});

    // Builds the pickup and delivery boxes from one layout. The prefix makes the value names
    // distinct: "rllRet" gives rllRetNome and "rllEnt" gives rllEntNome. The band parameter is a
    // reference to a pointer, so the call also sets the member.
    const auto local = [&](TRLBand *&banda, const QString &texto, const QString &p) {
        banda = RLNFe.AddBand(TRLBandType::Title);
        titulo(*banda, texto);
        LinhaQuadro(banda, 12, 0,
                    {{QStringLiteral("NOME / RAZÃO SOCIAL|") + p + QStringLiteral("Nome"), 0},
                     {QStringLiteral("CNPJ / CPF|") + p + QStringLiteral("CNPJ"), 438},
                     {QStringLiteral("INSCRIÇÃO ESTADUAL|") + p + QStringLiteral("IE"), 612}});
        LinhaQuadro(banda, 12, 1,
                    {{QStringLiteral("ENDEREÇO|") + p + QStringLiteral("Endereco"), 0},
                     {QStringLiteral("BAIRRO / DISTRITO|") + p + QStringLiteral("Bairro"), 438},
                     {QStringLiteral("CEP|") + p + QStringLiteral("CEP"), 612}});
        LinhaQuadro(banda, 12, 2,
                    {{QStringLiteral("MUNICÍPIO|") + p + QStringLiteral("Cidade"), 0},
                     {QStringLiteral("UF|") + p + QStringLiteral("UF"), 438},
                     {QStringLiteral("TELEFONE / FAX|") + p + QStringLiteral("Fone"), 612}});
    };
    local(rlbRetirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"),
          QStringLiteral("rllRet"));
    local(rlbEntrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"), QStringLiteral("rllEnt"));

    // Invoice: captions at the top on grey, values at the bottom.
    rlbFaturaReal = RLNFe.AddBand(TRLBandType::Title);
    titulo(*rlbFaturaReal, QStringLiteral("FATURA"));
    {
        // The grey strip is created before the frame and the texts so that they are drawn over it.
        // It covers 12 to 23, behind the captions; the values start at 27 inside a frame that ends
        // at 43.
        FundoCinza(Retangulo(*rlbFaturaReal, 0, 12, 740, 11));
        controles_.insert(QStringLiteral("rliFatura"), Retangulo(*rlbFaturaReal, 0, 12, 740, 31));
        const char *titulos[] = {"PAGAMENTO", "NÚMERO", "VALOR ORIGINAL", "VALOR DESCONTO",
                                 "VALOR LÍQUIDO"};
        const int esquerdas[] = {2, 264, 439, 541, 652};
        for (int i = 0; i < 5; ++i) {
            Rotulo(*rlbFaturaReal, QStringLiteral("rllFaturaTitulo%1").arg(i), esquerdas[i], 13,
                   100, QString::fromUtf8(titulos[i]), kTagRotulo, 7);
            Rotulo(*rlbFaturaReal, QStringLiteral("rllFatura%1").arg(i), esquerdas[i], 27, 180,
                   QString(), kTagValor, 11, true);
        }
        rlbFaturaReal->Height = 45;
    }

    // Instalments (60 cells) and payments (16 cells), four to a row.
    const auto quadroGrade = [&](TRLBand *&banda, const QString &texto, int linhas,
                                 const QStringList &colunas, const QStringList &nomes, int base) {
        banda = RLNFe.AddBand(TRLBandType::Title);
        titulo(*banda, texto);
        FundoCinza(Retangulo(*banda, 0, 12, 740, 13));
        // The frame and the dividers are registered under the box title plus a suffix, which keeps
        // the entries of the two grids apart. They start with the height of a single row, 27, and
        // DimensionarGrade enlarges them when the number of printed cells is known.
        controles_.insert(texto + QStringLiteral("#moldura"), Retangulo(*banda, 0, 12, 740, 27));
        for (int d = 1; d < 4; ++d)
            controles_.insert(texto + QStringLiteral("#divisor%1").arg(d),
                              LinhaV(*banda, d * 185, 12, 27));
        const int nColunas = int(colunas.size());
        // Row r of cell group g: its column captions (r = -1) or its values.
        const auto celula = [&](int g, int r, const QString &sufixo) {
            // Four groups of 185 pixels fill the 740 of the sheet, so a group's left edge is also
            // the position of the divider before it.
            const int x = g * 185;
            for (int c = 0; c < nColunas; ++c) {
                const bool ultimo = c == nColunas - 1;
                const int esquerda =
                    nColunas == 3 ? x + QList<int>{2, 64, 120}[c] : x + QList<int>{2, 110}[c];
                // The last column ends 3 pixels before the group's right edge and is aligned
                // right. In group 1 of the instalments, x is 185, the amount starts at 305 and is
                // 185 + 182 - 305 = 62 wide, ending at 367 with the next divider at 370.
                const int largura = ultimo ? x + 182 - esquerda : (nColunas == 3 ? 60 : 106);
                const TRLAlignment a = ultimo ? TRLAlignment::Right : TRLAlignment::Left;
                if (r < 0)
                    Rotulo(*banda, QString(), esquerda, 14, largura, colunas[c], kTagRotulo, 7,
                           true, a);
                else
                    Rotulo(*banda, nomes[c] + sufixo, esquerda, 26 + r * 13, largura, QString(),
                           kTagValor, 9, false, a);
            }
        };
        for (int g = 0; g < 4; ++g)
            celula(g, -1, QString());
        // Cells fill across and then down, and the control's number is the cell index plus the
        // base. With base 1, index 5 falls in group 1, row 1 and its number control is rllFatNum6.
        // The payments use base 0, so their names run from 0 to 15. Code that fills the grids must
        // count from the same base.
        for (int i = 0; i < linhas * 4; ++i)
            celula(i % 4, i / 4, QString::number(i + base));
        // The height for one printed row, the same 27 + 17 that DimensionarGrade calculates.
        banda->Height = 44;
    };
    quadroGrade(
        rlbFatura, QStringLiteral("DUPLICATAS"), 15,
        {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")},
        {QStringLiteral("rllFatNum"), QStringLiteral("rllFatData"), QStringLiteral("rllFatValor")},
        1);
    quadroGrade(rlbPagamentoReal, QStringLiteral("PAGAMENTO"), 4,
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")},
                {QStringLiteral("RLPagDescricao"), QStringLiteral("RLPagValor")}, 0);

    rlbImposto = RLNFe.AddBand(TRLBandType::Title);
    titulo(*rlbImposto, QStringLiteral("CÁLCULO DO IMPOSTO"));
    LinhaQuadro(rlbImposto, 12, 0,
                {{QStringLiteral("BASE DE CÁLCULO DO ICMS|rllBaseICMS"), 0},
                 {QStringLiteral("VALOR DO ICMS|rllValorICMS"), 112},
                 {QStringLiteral("BASE CÁLC. ICMS SUBST.|rllBaseICMSST"), 228},
                 {QStringLiteral("VALOR DO ICMS SUBST.|rllValorICMSST"), 344},
                 {QStringLiteral("VALOR APROX. DOS TRIBUTOS|rllTotalTributos"), 460},
                 {QStringLiteral("VALOR TOTAL DOS PRODUTOS|rllTotalProdutos"), 573}});
    LinhaQuadro(rlbImposto, 12, 1,
                {{QStringLiteral("VALOR DO FRETE|rllValorFrete"), 0},
                 {QStringLiteral("VALOR DO SEGURO|rllValorSeguro"), 112},
                 {QStringLiteral("DESCONTO|rllDescontos"), 228},
                 {QStringLiteral("OUTRAS DESP. ACESS.|rllAcessorias"), 344},
                 {QStringLiteral("VALOR DO IPI|rllValorIPI"), 460},
                 {QStringLiteral("VALOR TOTAL DA NOTA|rllTotalNF"), 573}});
    ValoresADireita();
    {
        // Starts at 574, one pixel inside the left edge of the total's cell at 573, and reaches
        // the right edge at 740. Its top and height are provisional, because the cell rows are
        // placed later from the configured row height.
        TRLDraw *cinza = FundoCinza(Retangulo(*rlbImposto, 574, 0, 166, 29));
        controles_.insert(QStringLiteral("rliTotalNFCinza"), cinza);
        // The fill is created after the cells, so it has to be sent behind the texts or it would
        // cover the total's caption and value.
        AtrasDosTextos(*rlbImposto, cinza);
    }

    rlbTransp = RLNFe.AddBand(TRLBandType::Title);
    titulo(*rlbTransp, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    LinhaQuadro(rlbTransp, 12, 0,
                {{QStringLiteral("RAZÃO SOCIAL|rllTransNome"), 0},
                 {QStringLiteral("FRETE POR CONTA|rllTransModFrete"), 250},
                 {QStringLiteral("CÓDIGO ANTT|rllTransCodigoANTT"), 385},
                 {QStringLiteral("PLACA DO VEÍCULO|rllTransPlaca"), 470},
                 {QStringLiteral("UF|rllTransUFPlaca"), 555},
                 {QStringLiteral("CNPJ / CPF|rllTransCNPJ"), 590}});
    LinhaQuadro(rlbTransp, 12, 1,
                {{QStringLiteral("ENDEREÇO|rllTransEndereco"), 0},
                 {QStringLiteral("MUNICÍPIO|rllTransCidade"), 385},
                 {QStringLiteral("UF|rllTransUF"), 555},
                 {QStringLiteral("INSCRIÇÃO ESTADUAL|rllTransIE"), 590}});
    LinhaQuadro(rlbTransp, 12, 2,
                {{QStringLiteral("QUANTIDADE|rllTransQTDE"), 0},
                 {QStringLiteral("ESPÉCIE|rllTransEspecie"), 90},
                 {QStringLiteral("MARCA|rllTransMarca"), 230},
                 {QStringLiteral("NUMERAÇÃO|rllTransNumeracao"), 370},
                 {QStringLiteral("PESO BRUTO (Kg)|rllTransPesoBruto"), 480},
                 {QStringLiteral("PESO LÍQUIDO (Kg)|rllTransPesoLiq"), 610}});
    // These three are amounts, so they are aligned right; the other cells of the row are
    // descriptive text.
    for (const char *n : {"rllTransQTDE", "rllTransPesoBruto", "rllTransPesoLiq"})
        Valor(QString::fromLatin1(n))->Alignment = TRLAlignment::Right;

    // Column headers: cancelled or denied, contingency, items.
    rlbCanceladaDenegada = RLNFe.AddBand(TRLBandType::ColumnHeader);
    rlbCanceladaDenegada->Height = 28;
    Faixa(Rotulo(*rlbCanceladaDenegada, QStringLiteral("rllCanceladaDenegada"), 0, 2, 740,
                 QString(), 0, 16, true, TRLAlignment::Center));
    rlbAvisoContingencia = RLNFe.AddBand(TRLBandType::ColumnHeader);
    rlbAvisoContingencia->Height = 40;
    Faixa(Rotulo(*rlbAvisoContingencia, QStringLiteral("rllAvisoContingencia"), 0, 2, 740,
                 QString(), 0, 16, true, TRLAlignment::Center));
    // This small line sits under the large warning, inside the same band of 40 pixels.
    Rotulo(*rlbAvisoContingencia, QStringLiteral("rllContingencia"), 0, 27, 740, QString(), 0, 8);
}

// Builds the item table: the header with its captions and dividers, the item row, and a second
// detail band for an item's additional information. Header and row keep separate divider lists,
// both filled in enum order, so one column index addresses the same column in either.
void TfrlDANFeRLRetrato::CriarItens()
{
    rlbCabecalhoItens = RLNFe.AddBand(TRLBandType::ColumnHeader);
    TRLBand &h = *rlbCabecalhoItens;
    h.Height = 32;
    Rotulo(h, QStringLiteral("rlsTituloItens"), 0, 0, 740,
           QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), kTagTitulo, 8, true);
    controles_.insert(QStringLiteral("rliCabecalhoItens"),
                      FundoCinza(Retangulo(h, 0, 12, 740, 19)));
    // Creates a header caption at a given height: 14 for the upper of two lines, 21 for the lower
    // and 18 for a caption alone in the strip. Left edge and width are placeholders that
    // ConfigurarColunasItens replaces.
    const auto legenda = [&](const QString &nome, const QString &texto, int topo) {
        TRLLabel *l =
            Rotulo(h, nome, 0, topo, 40, texto, kTagRotulo, 7, false, TRLAlignment::Center);
        l->Height = 8;
        return l;
    };
    legenda(QStringLiteral("lblCodigo"), QStringLiteral("CÓDIGO DO PROD. / SERV."), 14);
    legenda(QStringLiteral("lblDescricao"), QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), 18);
    // A null entry means that no label is created. An entry that is not null creates one, even if
    // its text is supplied later. AjustarRotulosItens relies on both CST labels existing and uses
    // them without a test. The IPI rate has no upper caption because "ALÍQUOTAS" stretches over
    // it.
    const char *superiores[cFim] = {nullptr,  "NCM / SH", "CST",       "CFOP",     "UNID.",
                                    "QUANT.", "VALOR",    "VALOR",     "DESCONTO", "BASE",
                                    "VALOR",  "VALOR",    "ALÍQUOTAS", nullptr};
    const char *inferiores[cFim] = {nullptr,    nullptr,    "",      nullptr, nullptr,
                                    nullptr,    "UNITÁRIO", "TOTAL", "",      "CÁLC. ICMS",
                                    "I.C.M.S.", "I.P.I.",   "ICMS",  "IPI"};
    for (int c = cNCM; c < cFim; ++c) {
        if (superiores[c])
            legenda(QStringLiteral("lblSup%1").arg(c), QString::fromUtf8(superiores[c]),
                    inferiores[c] ? 14 : 18);
        if (inferiores[c])
            legenda(QStringLiteral("lblInf%1").arg(c), QString::fromUtf8(inferiores[c]), 21);
    }
    for (int c = 0; c < cFim; ++c) {
        // The divider between the two rate columns starts below the horizontal line at 20, so it
        // does not cut through "ALÍQUOTAS". It is 31 - 21 = 10 pixels high, while the other
        // dividers run the full 19 from 12 to 31.
        const int topo = c == cAliqIPI ? 21 : 12;
        divisoresCabecalho_.push_back(LinhaV(h, kDivisoresItens[c], topo, 31 - topo));
    }
    // "ALÍQUOTAS" spans both rate columns over a line.
    controles_.insert(QStringLiteral("rliAliquotas"), LinhaH(h, 690, 20, 50));

    // The item row and its additional-information band belong to the same sub-detail, so both are
    // handled for one item before the next begins.
    subItens = RLNFe.AddSubDetail();
    rlbItens = subItens->AddBand(TRLBandType::Detail);
    TRLBand &r = *rlbItens;
    r.Height = 12;
    // The background is the row's first control so that texts and lines lie over it. It starts
    // hidden; rlbItensBeforePrint sets its height and colour and decides whether it shows.
    auto *fundo = Novo<TRLLabel>(r, QStringLiteral("rlbFundoItem"));
    fundo->Width = 740;
    fundo->Height = 12;
    fundo->Transparent = false;
    fundo->Visible = false;
    const auto memo = [&](const QString &nome, int esquerda, int largura, TRLAlignment a) {
        return MemoLinha(r, nome, esquerda, 1, largura, a, kTagItem);
    };
    memo(QStringLiteral("rlmCodProd"), 1, 54, TRLAlignment::Left);
    memo(QStringLiteral("rlmDescricao"), 58, 161, TRLAlignment::Left);
    for (int c = cNCM; c < cFim; ++c) {
        const int esquerda = kDivisoresItens[c] + 1;
        // Each value starts one pixel after its divider and stops one pixel before the next. NCM
        // gets left 244 and width 282 - 244 - 2 = 36. The IPI rate, having no next divider, is
        // measured against 740: left 715 and width 23.
        const int fim = c + 1 < cFim ? kDivisoresItens[c + 1] : 740;
        const bool numero = c >= cQuantidade;
        TRLMemo *m = memo(QString::fromLatin1(kValoresItens[c]), esquerda, fim - esquerda - 2,
                          numero ? TRLAlignment::Right : TRLAlignment::Center);
        // Without wrapping, a value too wide for its column cannot add lines to the row; the
        // height is left to memos that do wrap, such as a long description.
        m->WordWrap = false;
    }
    for (int c = 0; c < cFim; ++c)
        divisoresItens_.push_back(LinhaV(r, kDivisoresItens[c], 0, 12));
    // The borders at 739 and 11 are the last pixel column and row inside a band 740 wide and 12
    // high; at 740 or 12 they would fall outside it.
    controles_.insert(QStringLiteral("rliItemEsq"), LinhaV(r, 0, 0, 12));
    controles_.insert(QStringLiteral("rliItemDir"), LinhaV(r, 739, 0, 12));
    controles_.insert(QStringLiteral("rliItemBaixo"), LinhaH(r, 0, 11, 740));

    RLBandInfAd = subItens->AddBand(TRLBandType::Detail);
    RLBandInfAd->Height = 12;
    auto *inf = Novo<TRLMemo>(*RLBandInfAd, QStringLiteral("rlmInfAdProd"));
    inf->Left = 3;
    inf->Top = 1;
    inf->Width = 734;
    inf->Tag = kTagItem;
    inf->Font = FonteRL(QStringLiteral("Arial"), 8);
    controles_.insert(QStringLiteral("rliInfAdEsq"), LinhaV(*RLBandInfAd, 0, 0, 12));
    controles_.insert(QStringLiteral("rliInfAdDir"), LinhaV(*RLBandInfAd, 739, 0, 12));
    controles_.insert(QStringLiteral("rliInfAdBaixo"), LinhaH(*RLBandInfAd, 0, 11, 740));

    CriarContinuacao(740, kTagRotulo, kTagMemo);
}

// Creates the two footers of page 1: the ISSQN box and the additional data. The constructor hides
// both after they print, so later pages do not repeat them.
void TfrlDANFeRLRetrato::CriarRodape()
{
    rlbISSQN = RLNFe.AddBand(TRLBandType::Footer);
    Rotulo(*rlbISSQN, QString(), 0, 0, 740, QStringLiteral("CÁLCULO DO ISSQN"), kTagTitulo, 8,
           true);
    LinhaQuadro(rlbISSQN, 12, 0,
                {{QStringLiteral("INSCRIÇÃO MUNICIPAL|rllISSQNInscricao"), 0},
                 {QStringLiteral("VALOR TOTAL DOS SERVIÇOS|rllISSQNValorServicos"), 185},
                 {QStringLiteral("BASE DE CÁLCULO DO ISSQN|rllISSQNBaseCalculo"), 370},
                 {QStringLiteral("VALOR DO ISSQN|rllISSQNValor"), 555}});
    // Takes the row that LinhaQuadro has just appended, so this must stay directly after that
    // call. Cell 0 is the municipal registration and keeps its alignment; the three amounts go to
    // the right.
    for (size_t i = 1; i < 4; ++i)
        linhas_.back().celulas[i].valor->Alignment = TRLAlignment::Right;

    rlbDadosAdicionais = RLNFe.AddBand(TRLBandType::Footer);
    rlbDadosAdicionais->AlignToBottom = true;
    TRLBand &b = *rlbDadosAdicionais;
    Rotulo(b, QString(), 0, 0, 740, QStringLiteral("DADOS ADICIONAIS"), kTagTitulo, 8, true);
    controles_.insert(QStringLiteral("rliDadosAdicionais"), Retangulo(b, 0, 12, 740, 134));
    controles_.insert(QStringLiteral("rliDadosAdicionaisDivisor"), LinhaV(b, 462, 12, 134));
    Rotulo(b, QStringLiteral("rllInformacoesComplementares"), 3, 13, 300,
           QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), kTagRotulo, 7);
    Rotulo(b, QStringLiteral("rllReservadoFisco"), 466, 13, 200,
           QStringLiteral("RESERVADO AO FISCO"), kTagRotulo, 7);
    const auto memo = [&](const QString &nome, int esquerda, int largura) {
        auto *m = Novo<TRLMemo>(b, nome);
        m->Left = esquerda;
        m->Top = 23;
        m->Width = largura;
        m->Height = 120;
        // A fixed height keeps long text from growing out of the frame. PrepararRelatorio raises
        // the height, together with the frame, when automatic expansion is on.
        m->AutoSize = false;
        m->Tag = kTagMemo;
        m->Font = FonteRL(QStringLiteral("Times New Roman"), 12);
        return m;
    };
    memo(QStringLiteral("rlmDadosAdicionais"), 3, 458);
    memo(QStringLiteral("rlmDadosFisco"), 466, 261);
    // The measuring memo: same width and font, never printed.
    auto *medida = Novo<TRLMemo>(b, QStringLiteral("rlmDadosAdicionaisAuxiliar"));
    medida->Width = 458;
    // Sharing the tag with rlmDadosAdicionais makes AplicarFontes give both memos the same font.
    // If tag or width differed, the measured height would no longer match the text that is
    // printed.
    medida->Tag = kTagMemo;
    medida->Font = FonteRL(QStringLiteral("Times New Roman"), 12);
    medida->Visible = false;
    TRLLabel *homologacao =
        Rotulo(b, QStringLiteral("rllHomologacao"), 0, 60, 740,
               QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), 0, 19, true,
               TRLAlignment::Center);
    homologacao->FontColor = QColor(0x80, 0x80, 0x80);
    Rotulo(b, QStringLiteral("rllUsuario"), 0, 148, 440, QString(), 0, 7);
    Rotulo(b, QStringLiteral("rllSistema"), 440, 148, 300, QString(), 0, 7, false,
           TRLAlignment::Right);
    b.Height = 158;
}

// Preparation ---------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::RLNFeBeforePrint()
{
    // Preparation comes first because the logo step below has to override the positions it sets.
    PrepararRelatorio();
    if (NotaImpressa)
        RLNFe.Title = ChaveSemPrefixo(NotaImpressa->infNFe.Id);
    // Fixed positions apply only when no custom logo size is given; with a custom size,
    // ArranjarLogoPersonalizado handles the logo-on-top option itself. The component is tested
    // here because PrepararRelatorio may have returned early.
    if (DANFeComponente && DANFeComponente->TamanhoLogoHeight == 0 &&
        DANFeComponente->TamanhoLogoWidth == 0 && DANFeComponente->LogoemCima)
        PosicionarLogoEmCima();
}

// Turns the designed sheet into the one for this note. Column widths come first, then the texts,
// then the stub, which copies some of those texts. Next comes the additional-data box, which
// measures its text, and last the watermark, which depends on the resulting heights.
void TfrlDANFeRLRetrato::PrepararRelatorio()
{
    // A false result leaves the design untouched. After a true one, the component and the note are
    // used without further tests.
    if (!IniciarPreparacao())
        return;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;
    // The setting counts only when it exceeds the designed row height: 10 gives 12 and 20 gives
    // 20.
    alturaItem_ = d.EspacoEntreProdutos >= 13 ? d.EspacoEntreProdutos : 12;

    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    auto *nome = ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"));
    auto *endereco = ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"));
    CarregarLogoEMarcaDagua();
    PrepararTextosGerais();
    // Without the summary the dividing line rises from 25 to 15, and the signature area below
    // grows from 32 to 42 pixels within the same 57 of the stub.
    const int linhaCanhoto = d.ExibeResumoCanhoto ? 25 : 15;
    Controle(QStringLiteral("rliCanhoto1"))->Top = linhaCanhoto;
    Controle(QStringLiteral("rliCanhoto2"))->Top = linhaCanhoto;
    Controle(QStringLiteral("rliCanhoto2"))->Height = 57 - linhaCanhoto;
    Controle(QStringLiteral("rllDataRecebimento"))->Top = linhaCanhoto + 3;
    Controle(QStringLiteral("rllIdentificacao"))->Top = linhaCanhoto + 3;

    AplicarStatus();
    // Must run before AjustarColunasValores. It puts the captions over the designed columns and
    // would undo the widths that method assigns to quantity, unit value and total.
    ConfigurarColunasItens();
    AjustarColunasValores();
    if (d.FormularioContinuo)
        AplicarFormularioContinuo();
    // The expanded logo replaces the emitter's name and address and takes nearly the whole 262 by
    // 117 box, starting at 14 to leave the box caption free. A custom logo size takes precedence
    // over it.
    if (d.ExpandeLogoMarca && d.TamanhoLogoHeight == 0 && d.TamanhoLogoWidth == 0) {
        nome->Visible = false;
        endereco->Visible = false;
        logo->Left = 2;
        logo->Top = 14;
        logo->Width = 257;
        logo->Height = 96;
        TDFeReportFortes::DimensionarLogo(*logo, d.ExpandeLogoMarcaConfig());
    }

    PreencherFolha(false);
    // Comes after the sheet is filled, because the bar-style stub copies captions, fonts and the
    // key from controls that must already have their final content.
    PosicionarCanhoto();

    // Read later by rlbEmitenteBeforePrint to decide whether continuation pages need the items
    // header.
    QuantidadeItens = n.det.Count();
    if (d.ExpandirDadosAdicionaisAuto) {
        auto *memo = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
        // The text must already be in the memo to be measured. The box never gets smaller than
        // designed: text measuring 90 keeps 120, while 200 gives a bottom edge of 23 + 200 + 10 =
        // 233, a frame of 221, the lines below at 235 and a band of 245.
        memo->Height = std::max(120, memo->MeasureHeight(memo->Width));
        const int fundo = memo->Top + memo->Height + 10;
        Controle(QStringLiteral("rliDadosAdicionais"))->Height = fundo - 12;
        Controle(QStringLiteral("rliDadosAdicionaisDivisor"))->Height = fundo - 12;
        Controle(QStringLiteral("rlmDadosFisco"))->Height = memo->Height;
        Controle(QStringLiteral("rllUsuario"))->Top = fundo + 2;
        Controle(QStringLiteral("rllSistema"))->Top = fundo + 2;
        rlbDadosAdicionais->Height = fundo + 12;
    }
    // Last, since the position is worked out from the heights and visibility of the bands.
    PosicionarMarcaDagua();
}

// Gives the product code its configured width and takes the difference from the description, whose
// right edge stays at the NCM divider. A width of 54 puts the divider at 56, as designed, and
// leaves 243 - 56 = 187 for the description.
void TfrlDANFeRLRetrato::ConfigurarColunasItens()
{
    const int largura = DANFeComponente->LarguraCodProd;
    const int divisor = largura + 2;
    auto *codigo = ControleDe<TRLMemo>(QStringLiteral("rlmCodProd"));
    codigo->Width = largura;
    auto *lblCodigo = Valor(QStringLiteral("lblCodigo"));
    lblCodigo->Left = 1;
    lblCodigo->Width = largura;
    // Up to 90 pixels the caption needs two lines and starts at 14; wider columns hold it in one
    // line at 18.
    lblCodigo->Top = largura <= 90 ? 14 : 18;
    lblCodigo->Caption = largura < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                                       : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    if (largura <= 90) {
        // Two lines: the caption breaks at its " / ".
        const int corte = lblCodigo->Caption.indexOf(QStringLiteral(" / "));
        // Keeps the part before the slash here and leaves the rest to a second label: "CÓDIGO DO
        // PROD." above "/ SERV.".
        lblCodigo->Caption = lblCodigo->Caption.left(corte);
        auto *inf = Valor(QStringLiteral("lblCodigo2"));
        // The second label is created the first time it is needed and found by name afterwards, so
        // repeating this method does not stack labels.
        if (!inf) {
            inf = Rotulo(*rlbCabecalhoItens, QStringLiteral("lblCodigo2"), 1, 21, largura,
                         QString(), kTagRotulo, 7, false, TRLAlignment::Center);
            inf->Height = 8;
        }
        inf->Width = largura;
        inf->Caption = largura < 114 ? QStringLiteral("/ SERV.") : QStringLiteral("/ SERVIÇO");
    }
    divisoresItens_[cDescricao]->Left = divisor;
    divisoresCabecalho_[cDescricao]->Left = divisor;
    const int larguraDescricao = kDivisoresItens[cNCM] - divisor;
    auto *lblDescricao = Valor(QStringLiteral("lblDescricao"));
    lblDescricao->Left = divisor + 2;
    lblDescricao->Width = larguraDescricao - 5;
    // The caption follows the room left. A code width of 120 leaves 121 for the column and 116 for
    // the caption: the long text, started at 14 because 116 is not above 128. A code width of 170
    // leaves 66, which is below 73, so the short text is used.
    lblDescricao->Caption = larguraDescricao - 5 < 73
                                ? QStringLiteral("DESCR. PROD. / SERV.")
                                : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    lblDescricao->Top = larguraDescricao - 5 <= 128 ? 14 : 18;
    auto *descricao = ControleDe<TRLMemo>(QStringLiteral("rlmDescricao"));
    descricao->Left = divisor + 2;
    // The floor of 20 keeps the memo from getting a zero or negative width when the code column
    // takes almost all the room. With the designed divider the result is 187 - 24 = 163.
    descricao->Width = std::max(20, larguraDescricao - 24);
    // Column captions centred over their columns.
    for (int c = cNCM; c < cFim; ++c) {
        const int esquerda = kDivisoresItens[c];
        // The upper caption of the ICMS rate is centred over both rate columns, from 690 to 740,
        // which gives it a width of 48. The lower captions use their own column, so "ICMS" gets
        // 714 - 690 - 2 = 22.
        const int fim = c == cAliqICMS ? 740 : (c + 1 < cFim ? kDivisoresItens[c + 1] : 740);
        if (auto *sup = Valor(QStringLiteral("lblSup%1").arg(c))) {
            sup->Left = esquerda + 1;
            sup->Width = fim - esquerda - 2;
        }
        if (auto *inf = Valor(QStringLiteral("lblInf%1").arg(c))) {
            const int fimInf = c + 1 < cFim ? kDivisoresItens[c + 1] : 740;
            inf->Left = esquerda + 1;
            inf->Width = fimInf - esquerda - 2;
        }
    }
}

// Quantity, unit value and total share the discount column's room when it is hidden.
void TfrlDANFeRLRetrato::AjustarColunasValores()
{
    const TNFe &n = *NotaImpressa;
    // The decision rests on the note's total discount, so the column is shown or hidden for the
    // whole table and not item by item.
    const bool desconto = DANFeComponente->ExibirDescAcrescItem(n.total.ICMSTot.vDesc.ToDouble());
    for (TRLControl *c : {static_cast<TRLControl *>(divisoresItens_[cDesconto]),
                          static_cast<TRLControl *>(divisoresCabecalho_[cDesconto]),
                          Controle(QStringLiteral("txtValorDesconto")),
                          Controle(QStringLiteral("lblSup%1").arg(cDesconto)),
                          Controle(QStringLiteral("lblInf%1").arg(cDesconto))})
        if (c)
            c->Visible = desconto;
    const int qLeft = kDivisoresItens[cQuantidade] - 1;
    // The three columns may use the space from 329 up to 553, just before the ICMS base. The list
    // in braces is the designed arrangement with the discount shown; its 404 and 455 are the same
    // dividers as in kDivisoresItens.
    const auto [qW, uDiv, uLeft, uW, tDiv, tLeft, tW] = ColunasValores(
        desconto, qLeft, kDivisoresItens[cBaseICMS] - 1, {45, 404, 405, 50, 455, 455, 52});
    const auto coluna = [&](int c, int divisor, int esquerda, int largura) {
        // The quantity column keeps its left edge in either arrangement, so its divider is not
        // moved and the 0 passed for it below is never used.
        if (c != cQuantidade) {
            divisoresItens_[c]->Left = divisor;
            divisoresCabecalho_[c]->Left = divisor;
        }
        auto *valor = Controle(QString::fromLatin1(kValoresItens[c]));
        valor->Left = esquerda;
        valor->Width = largura;
        // Moves the captions with their column. A column may have one label or two, and a missing
        // one is skipped.
        for (const QString &nome :
             {QStringLiteral("lblSup%1").arg(c), QStringLiteral("lblInf%1").arg(c)})
            if (auto *l = Valor(nome)) {
                l->Left = esquerda;
                l->Width = largura;
            }
    };
    coluna(cQuantidade, 0, qLeft + 1, qW);
    coluna(cValorUnitario, uDiv, uLeft, uW);
    coluna(cValorTotal, tDiv, tLeft, tW);
    // Captions by width.
    RotulosColunasValores(cQuantidade, cValorUnitario, cValorTotal, qW, uW, tW,
                          QStringLiteral("lblSup%1"), 14, 21);
}

void TfrlDANFeRLRetrato::AplicarFormularioContinuo()
{
    // Hides frames, fixed captions, the logo and the emitter's data, leaving the note's own data
    // such as the number and the key to print. The controls are hidden and not removed, so later
    // steps can still look them up by name.
    for (const char *nome : {"rllRecebemosDe",   "rllResumo",       "rllDataRecebimento",
                             "rllIdentificacao", "rllNFe",          "rliCanhoto",
                             "rliCanhoto1",      "rliCanhoto2",     "rliCanhoto3",
                             "rliDivisao",       "rliEntradaSaida", "rllDANFE",
                             "rllDocumento1",    "rllDocumento2",   "rllDocumento3",
                             "rllTipoEntrada",   "rllTipoSaida",    "rllIdentificacaoEmitente",
                             "rliLogo",          "rlmEmitente",     "rlmEndereco",
                             "rliEmitente",      "rllChaveAcesso",  "rliChave",
                             "rliChave2",        "rliChave3"})
        if (TRLControl *c = Controle(QString::fromLatin1(nome)))
            c->Visible = false;
}

// Applies the configured family and sizes by tag. Several changes are relative, such as one point
// less or a narrower width, so running it twice on the same sheet would shrink the texts twice.
void TfrlDANFeRLRetrato::AplicarFontes()
{
    const TFonte &f = DANFeComponente->Fonte();
    const auto pontos = [](QFont &fonte, double pt) { fonte.setPointSizeF(pt); };
    ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"))
        ->Font.setPointSizeF(f.TamanhoFonteRazaoSocial);
    const auto aplicar = [&](TRLControl &c) {
        QFont &fonte = c.Font;
        // A control without a family takes the report's default font first, so the relative size
        // changes below start from a real size.
        if (fonte.family().isEmpty())
            fonte = RLNFe.DefaultFont;
        if (c.Tag == kTagValor) {
            fonte.setBold(f.Negrito);
            pontos(fonte, f.TamanhoFonteDemaisCampos);
        } else if (c.Tag == kTagMemo) {
            pontos(fonte, f.TamanhoFonteInformacoesComplementares);
        }
        switch (f.Nome) {
        case TNomeFonte::nfCourierNew:
            fonte.setFamily(QStringLiteral("Courier New"));
            // Courier New has wide, fixed-width characters, so untagged texts and the 703 to 705
            // range lose a point to fit the same cells. A value configured at 10 prints at 9.
            if (c.Tag == 0 || (c.Tag >= kTagValor && c.Tag <= kTagItem))
                pontos(fonte, fonte.pointSizeF() - 1);
            break;
        case TNomeFonte::nfArial:
        case TNomeFonte::nfTimesNewRoman:
            // Long text blocks keep the family they were created with when Arial or Times New
            // Roman is chosen; the Courier New case above replaces it for them too.
            if (c.Tag != kTagMemo)
                fonte.setFamily(f.Nome == TNomeFonte::nfArial ? QStringLiteral("Arial")
                                                              : QStringLiteral("Times New Roman"));
            if (c.Tag == 3)
                pontos(fonte, fonte.pointSizeF() - 1);
            break;
        }
        // Only left-aligned values are narrowed, because moving the right edge would shift text
        // that is centred or aligned right. The width never drops below 1.
        if (c.Tag == kTagValor && c.Alignment == TRLAlignment::Left)
            c.Width = std::max(1, c.Width - AjusteLarguraPDF);
    };
    // The footer stub set is left out because it has no controls yet. PosicionarCanhoto moves the
    // header set's controls there with their fonts, so fonts have to be applied before that move.
    // The item row and its additional-information band are not in the list, so this method does
    // not change their fonts.
    for (TRLBand *b :
         {canhotos_[0][0], canhotos_[0][1], canhotos_[0][2], rlbEmitente, rlbDestinatario,
          rlbRetirada, rlbEntrega, rlbFaturaReal, rlbFatura, rlbPagamentoReal, rlbImposto,
          rlbTransp, rlbCanceladaDenegada, rlbAvisoContingencia, rlbCabecalhoItens,
          rlbContinuacaoInformacoesComplementares, rlbISSQN, rlbDadosAdicionais})
        for (const auto &c : b->Controls)
            aplicar(*c);
    // The note number and the key are long strings in narrow boxes, so with Courier New they are
    // reduced further, beyond the point already taken off above.
    if (f.Nome == TNomeFonte::nfCourierNew) {
        auto *numero = Valor(QStringLiteral("rllNumNF1"));
        pontos(numero->Font, numero->Font.pointSizeF() - 3);
        numero->Top += 1;
        auto *chave = Valor(QStringLiteral("rllChave"));
        pontos(chave->Font, chave->Font.pointSizeF() - 1);
    }
    // Must follow the loop: the address carries the value tag, so the loop has just given it the
    // size of ordinary fields. A setting of zero or less means 7 points.
    ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"))
        ->Font.setPointSizeF(f.TamanhoFonteEndereco > 0 ? f.TamanhoFonteEndereco : 7);
}

// Places the cell rows for the configured row height and then sizes the bands to hold them. The
// two steps must use the same height, or rows would overlap the next band or leave a gap.
void TfrlDANFeRLRetrato::AjustarAlturaLinhas()
{
    const int L = DANFeComponente->AltLinhaComun;
    // The second argument is a position: 12 for the title plus one row plus 1, which is one pixel
    // below the top of a box's second row.
    PosicionarLinhasQuadros(L, 12 + L + 1);
    rlbEmitente->Height = 117 + 2 + 2 * L + 1 + 2;
    // Height of a box is its 12 pixel title, its rows, one pixel for the closing line and 2 of
    // spacing. With rows of 29, three rows give 102 and one gives 44.
    const auto altura = [L](int linhas) { return 12 + linhas * L + 1 + 2; };
    rlbDestinatario->Height = altura(3);
    rlbRetirada->Height = altura(3);
    rlbEntrega->Height = altura(3);
    rlbImposto->Height = altura(2);
    rlbTransp->Height = altura(3);
    rlbISSQN->Height = altura(1);
}

// One non-zero dimension is enough to count as custom. This is the exact opposite of the both-zero
// tests in the preparation, so the custom and the fixed arrangements exclude each other.
bool TfrlDANFeRLRetrato::LogoPersonalizado() const
{
    return DANFeComponente->TamanhoLogoHeight != 0 || DANFeComponente->TamanhoLogoWidth != 0;
}

// Arranges logo, name and address in the emitter box for a logo of configured size. General
// positions are set first, then the branch for a logo on top or at the side replaces those that
// differ, so the early values are not all final.
void TfrlDANFeRLRetrato::ArranjarLogoPersonalizado()
{
    const TNFe &n = *NotaImpressa;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TenderEmit &e = n.emit.enderEmit;
    auto *nome = ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"));
    auto *endereco = ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"));
    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    // A street number of "0" is left out together with its comma; any other is appended, as in ",
    // 120".
    const QString numero = e.nro == QLatin1String("0") ? QString() : QStringLiteral(", ") + e.nro;
    const int larguraCaixa = 262;
    nome->Lines = {n.emit.xNome.trimmed()};
    endereco->AutoSize = true;
    endereco->Lines = {e.xLgr + numero + u' ' + e.xCpl + QStringLiteral(" - ") + e.xBairro +
                       QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF +
                       QStringLiteral(" - ") + FormatarCEPRL(e.CEP) + QStringLiteral(" - ") +
                       FormatarFoneRL(e.fone) + u' ' + d.Site + u' ' + d.Email};
    logo->Width = d.TamanhoLogoWidth;
    logo->Height = d.TamanhoLogoHeight;
    logo->Left = 4;
    logo->Top = 3;
    nome->Left = logo->Left + logo->Width + 2;
    nome->Top = 3;
    nome->Width = larguraCaixa - logo->Width - 8;
    endereco->Left = 3;
    endereco->Top = logo->Width == 0 ? nome->Top + nome->Height + 1 : logo->Top + logo->Height + 1;
    logo->Center = false;
    logo->Scaled = false;
    logo->Stretch = true;
    if (d.LogoemCima) {
        // Centres the logo in the box: with a width of 100 it starts at 131 - 50 = 81.
        logo->Left = int(std::lround(larguraCaixa / 2.0)) - int(std::lround(logo->Width / 2.0));
        logo->Top += d.RecuoLogo;
        nome->AutoSize = true;
        nome->Left = 2;
        nome->Width = larguraCaixa - 4;
        nome->Top = logo->Top + logo->Height + 3;
        endereco->Alignment = TRLAlignment::Center;
        endereco->Left = nome->Left;
        endereco->Width = nome->Width;
        // The name may wrap to several lines, so its height is measured for its new width before
        // the address is placed 5 pixels below it.
        endereco->Top = nome->Top + nome->MeasureHeight(nome->Width) + 5;
    } else {
        nome->Left = 4;
        nome->Top = 12 + d.RecuoEmpresa;
        nome->Width = larguraCaixa - 4;
        logo->Left = 4;
        logo->Top = nome->Top + nome->Height + d.RecuoLogo + 5;
        endereco->Left = logo->Left + logo->Width + 5;
        endereco->Top = nome->Top + nome->Height + 5;
        // The address takes what is left beside the logo. For a logo 60 wide it starts at 4 + 60 +
        // 5 = 69 and gets 262 - 4 - 69 = 189.
        endereco->Width = larguraCaixa - 4 - endereco->Left;
    }
    nome->Top += d.RecuoEmpresa;
    endereco->Top += d.RecuoEndereco;
}

// Replaces whatever positions the preparation left, including those of the expanded logo. The logo
// spans the box under its caption, from 16 to 57, and the name starts right below at 58.
void TfrlDANFeRLRetrato::PosicionarLogoEmCima()
{
    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    auto *nome = ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"));
    auto *endereco = ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"));
    logo->Left = 4;
    logo->Top = 16;
    logo->Width = 252;
    logo->Height = 41;
    nome->Left = 8;
    nome->Top = 58;
    nome->Width = 255;
    nome->Height = 28;
    endereco->Left = 8;
    endereco->Top = 80;
    endereco->Width = 255;
    endereco->Height = 25;
}

void TfrlDANFeRLRetrato::AjustarRotulosItens()
{
    // Regimes 1 and 4 identify the operation by CSOSN, so the column shows two caption lines,
    // "CSOSN" at 14 and "/ CST" below. Other regimes show "CST" alone at 18, in the middle of the
    // strip.
    const TCRT crt = NotaImpressa->emit.CRT;
    const bool simples = crt == TCRT::crt1 || crt == TCRT::crt4;
    auto *sup = Valor(QStringLiteral("lblSup%1").arg(cCST));
    auto *inf = Valor(QStringLiteral("lblInf%1").arg(cCST));
    sup->Caption = simples ? QStringLiteral("CSOSN") : QStringLiteral("CST");
    inf->Caption = simples ? QStringLiteral("/ CST") : QString();
    sup->Top = simples ? 14 : 18;
    Texto(QStringLiteral("lblSup%1").arg(cDesconto), QStringLiteral("DESCONTO"));
    Texto(QStringLiteral("lblInf%1").arg(cDesconto), QString());
}

// Chooses between the two stub layouts and, when configured, moves the stub to the foot of the
// sheet. It is meant to run once for a form: a second move would overwrite the footer set with the
// emptied header set.
void TfrlDANFeRLRetrato::PosicionarCanhoto()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const bool barra = d.PosCanhotoLayout == TPosReciboLayout::prlBarra;
    rlbReciboHeader->Visible = !barra;
    rlbReciboHeaderBarra->Visible = barra;
    if (barra) {
        // The height has to be set before MontarCanhotoBarra, which reads it to size the frame,
        // the dividers and the barcode. The summary line takes the extra 20 pixels.
        rlbReciboHeaderBarra->Height = d.ExibeResumoCanhoto ? 85 : 65;
        MontarCanhotoBarra();
    }
    if (d.PosCanhoto != TPosRecibo::prRodape)
        return;
    // At the bottom: the controls move to the footer set, after the additional data.
    for (int i = 0; i < 3; ++i) {
        TRLBand *de = canhotos_[0][i];
        TRLBand *para = canhotos_[1][i];
        // The control objects themselves change bands, so positions, fonts and captions set so far
        // go with them.
        para->Controls = std::move(de->Controls);
        // A moved-from container has no guaranteed content, so it is emptied explicitly.
        de->Controls.clear();
        para->Height = de->Height;
        // Visibility is copied before the source is hidden, so the layout that was not chosen
        // stays hidden at the foot as well.
        para->Visible = de->Visible;
        de->Visible = false;
    }
    // The members follow the controls to their new bands. PosicionarMarcaDagua then sees footer
    // bands here and does not count them as space at the top.
    rlbReciboHeader = canhotos_[1][0];
    rlbReciboHeaderBarra = canhotos_[1][1];
    rlbDivisaoRecibo = canhotos_[1][2];
}

// Lays out the bar-style stub from the band's height and the standard stub's content. It copies
// instead of formatting again, so both layouts show the same sentence, number and series.
void TfrlDANFeRLRetrato::MontarCanhotoBarra()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const int altura = rlbReciboHeaderBarra->Height;
    Controle(QStringLiteral("rliBarraCanhoto"))->Height = altura;
    auto *frase = Valor(QStringLiteral("rlmRecebemosDeBarra"));
    auto *padrao = Valor(QStringLiteral("rllRecebemosDe"));
    frase->Top = 1;
    frase->Caption = padrao->Caption;
    frase->Font = padrao->Font;
    auto *resumo = Valor(QStringLiteral("rlmResumoBarra"));
    int linha = 0;
    // The dividing line ends up at 1 + 15 + 20 = 36 with the summary and at 30 without it, which
    // leaves 85 - 36 = 49 or 65 - 30 = 35 pixels for the lower part.
    if (d.ExibeResumoCanhoto) {
        resumo->Visible = true;
        resumo->Top = frase->Top + 15;
        resumo->Caption = Valor(QStringLiteral("rllResumo"))->Caption;
        resumo->Font = Valor(QStringLiteral("rllResumo"))->Font;
        linha = resumo->Top + 20;
    } else {
        resumo->Visible = false;
        linha = 20 + 10;
    }
    TRLControl *h = Controle(QStringLiteral("rliBarraLinha"));
    h->Top = linha;
    h->Width = 740;
    Controle(QStringLiteral("rllDataRecebimentoBarra"))->Top = linha + 1;
    Controle(QStringLiteral("rllIdentificacaoBarra"))->Top = linha + 1;
    TRLControl *d1 = Controle(QStringLiteral("rliBarraDivisor1"));
    d1->Top = linha;
    d1->Height = altura - linha;
    Controle(QStringLiteral("rliBarraDivisor2"))->Height = altura;
    auto *codigo = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarrasCanhoto"));
    const auto *chave = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarras"));
    codigo->Value = chave->Value;
    // The barcode is no higher than the main one and keeps a margin inside the frame. With the
    // main barcode's designed height of 38, the stub gets min(38, 44) = 38 with the summary and
    // min(38, 30) = 30 without it.
    codigo->Height = std::min(chave->Height, altura - linha - 5);
    codigo->Top = linha + 3;
    // Puts the number line near the middle of the upper part: 18 - 5 = 13 with the summary and 15
    // - 1 = 14 without it.
    const int topo = int(std::lround(linha / 2.0)) - (d.ExibeResumoCanhoto ? 5 : 1);
    auto *nfe = Valor(QStringLiteral("rllNFeBarra"));
    auto *numero = Valor(QStringLiteral("rllNumNFBarra"));
    auto *serie = Valor(QStringLiteral("rllSerieBarra"));
    nfe->Top = numero->Top = serie->Top = topo;
    numero->Caption = Valor(QStringLiteral("rllNumNF0"))->Caption;
    serie->Caption = Valor(QStringLiteral("rllSERIE0"))->Caption;
    // Copying the font also copies its weight, so bold must be set again afterwards for the
    // number; the series stays as plain as the "NF-e" text.
    numero->Font = nfe->Font;
    numero->Font.setBold(true);
    serie->Font = nfe->Font;
}

// Works out the watermark's top for page 1 by adding up visible bands from above and from below.
// It must be called again whenever a band's height or visibility changes.
void TfrlDANFeRLRetrato::PosicionarMarcaDagua()
{
    if (RLNFe.Watermark.Picture.isNull())
        return;
    // Page 1: midway between the items header and the additional data.
    int topoItens = rlbEmitente->Height;
    // The stub counts here only while it is in the header; at the foot it is counted among the
    // footers below.
    for (TRLBand *b : {rlbReciboHeader, rlbReciboHeaderBarra, rlbDivisaoRecibo})
        if (b->Visible && b->BandType == TRLBandType::Header)
            topoItens += b->Height;
    for (TRLBand *b :
         {rlbDestinatario, rlbRetirada, rlbEntrega, rlbFaturaReal, rlbFatura, rlbPagamentoReal,
          rlbImposto, rlbTransp, rlbCanceladaDenegada, rlbAvisoContingencia})
        if (b->Visible)
            topoItens += b->Height;
    // The margins are in millimetres and the rest in pixels at 96 to the inch. Two margins of 10
    // mm, for example, take 20 * 96 / 25.4, about 76 pixels, from the page.
    const double util = RLNFe.PageHeight - (RLNFe.MarginTop + RLNFe.MarginBottom) * 96 / 25.4;
    int rodapes = 0;
    // The footer stub bands are read from the set directly. They are invisible, and so add
    // nothing, unless PosicionarCanhoto moved the stub there.
    for (TRLBand *b :
         {rlbISSQN, rlbDadosAdicionais, canhotos_[1][0], canhotos_[1][1], canhotos_[1][2]})
        if (b->Visible)
            rodapes += b->Height;
    const int topoDados = int(util) - rodapes;
    // Centres the picture on the middle of the free area. With items starting at 500, footers at
    // 900 and a picture 300 high, the top is 700 - 150 = 550.
    RLNFe.Watermark.Top = (topoItens + topoDados) / 2 - RLNFe.Watermark.Height / 2;
}

// Page handlers -------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::rlbEmitenteBeforePrint()
{
    // Done on every page, before the early return, so that no other control of the band covers the
    // bars.
    Controle(QStringLiteral("rlbCodigoBarras"))->BringToFront();
    if (RLNFe.PageNumber() <= 1)
        return;
    // From here on the page is a continuation, where the footers of page 1 must not take up room.
    rlbISSQN->Visible = false;
    rlbDadosAdicionais->Visible = false;
    // A note without items can still run to a second page because of its other texts; the items
    // header would then stand over nothing, so it is hidden.
    if (QuantidadeItens < 1) {
        rlbCabecalhoItens->Visible = false;
    } else {
        rlbCabecalhoItens->Visible = true;
        Texto(QStringLiteral("rlsTituloItens"),
              QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
    }
}

// Fills the cells this layout formats itself and then fits the row to its content. The order
// matters, since the height can be measured only after the memos have their text.
void TfrlDANFeRLRetrato::rlbItensBeforePrint(bool &imprimir)
{
    imprimir = true;
    const auto [d, n, item, p, icms] = ItemImpresso();
    MemoItem("rlmCodProd")->Lines = {d.ObterCodigoProdutoImpresso(p.cEAN, p.cProd)};
    // A service item, recognised by its service list code, leaves the cell blank. Goods show the
    // origin followed by the tax code: origin 0 with CST 00 gives "000", and with CSOSN 102 it
    // gives "0102".
    MemoItem("txtCST")->Lines = {item.imposto.ISSQN.cListServ.isEmpty()
                                     ? ConverteOrigemMercadoriaParaStr(icms.orig) +
                                           d.ObterCSTOuCSOSN(n.emit.CRT, icms.CSOSN, icms.CST)
                                     : QString()};
    MemoItem("txtValorTotal")->Lines = {Dinheiro(p.vProd)};
    MemoItem("txtValorDesconto")->Lines = {Dinheiro(p.vDesc)};

    // The row is as high as its tallest memo, at least the item row height.
    std::vector<TRLDraw *> verticais = divisoresItens_;
    // The outer borders are added to a copy of the list. Adding them to divisoresItens_ would make
    // it grow with each item and break its match with the column enum.
    verticais.push_back(ControleDe<TRLDraw>(QStringLiteral("rliItemEsq")));
    verticais.push_back(ControleDe<TRLDraw>(QStringLiteral("rliItemDir")));
    const int altura =
        AjustarAlturaItem(alturaItem_, verticais, Controle(QStringLiteral("rliItemBaixo")));
    auto *fundo = Valor(QStringLiteral("rlbFundoItem"));
    // The background takes the final row height, so a shaded row is filled to its bottom line even
    // when the description wraps.
    fundo->Height = altura;
    fundo->Color = CorDestaque;
    // Set for each item because the same control is reused for every row; items with an odd index
    // are shaded when the option is on.
    fundo->Visible = d.AlternaCoresProdutos && IndiceItem % 2 == 1;
}

void TfrlDANFeRLRetrato::rlbDadosAdicionaisBeforePrint()
{
    // Repeats the calculation just before the box prints, when the bands have their final heights.
    // The AfterPrint handler then sets the top for the following pages.
    PosicionarMarcaDagua();
}

// Left edges of the six cells in the first tax row. Without the approximate taxes the fifth cell
// gets -1 in place of a position, and the four before it widen from about 115 to about 143 pixels.
// The list keeps six entries either way, so the total's cell stays last.
std::vector<int> TfrlDANFeRLRetrato::DivisoresImpostos(bool tributos) const
{
    // The last cell starts at 573.
    return tributos ? std::vector<int>{0, 112, 228, 344, 460, 573}
                    : std::vector<int>{0, 141, 285, 429, -1, 573};
}

void TfrlDANFeRLRetrato::DimensionarGrade(TRLBand *banda, const QString &chave, int impressas)
{
    // Four cells a row: 27 pixels for one row, 13 more per further row; the band adds its title.
    const int altura = AlturaGrade(impressas, 13);
    // The frame and dividers of the grid get the height without the title. Five printed cells need
    // two rows, so 27 + 13 = 40.
    AjustarGrade(chave, altura);
    // Adds the 12 pixel title and 5 of spacing, so two rows give a band of 57 and one row gives
    // the designed 44.
    banda->Height = altura + 17;
}
