/*
 * Holds the common part of the full-page DANFE layouts: it builds bands and framed rows of cells,
 * copies the note into them and fits heights and widths to the content. Builders keep controls by
 * design name and the framed rows in linhas_; the filling methods write by name, and the sizing
 * methods walk linhas_. geo_ carries the measures in which the layouts differ. IniciarPreparacao
 * must succeed before PreencherFolha runs its steps in their fixed order. While items print,
 * subItensDataRecord moves IndiceItem, and ItemImpresso reads the item at that index.
 */
#include "documents/nfe/danfe/frlDANFeRLFolha.h"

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

const QColor kCinzaFolha(0xDD, 0xDD, 0xDD);
// Printed when the note lacks a contingency date or a reason, so the line keeps its shape with
// zeros in place of the date.
const QString kSemContingenciaFolha =
    QStringLiteral("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: ");
// LinhaQuadro gives this tag to the cell titles and geo_.tagValor to the values, which keeps the
// two kinds apart.
constexpr int kTagRotuloFolha = 10;

} // namespace

// Text helpers --------------------------------------------------------------------------------

bool TfrlDANFeRLFolha::DataInformada(const QDateTime &data)
{
    // DataZero() is a valid date that stands for "not given", so isValid() alone would let it
    // through and print it.
    return data.isValid() && data.date() != DataZero();
}

QString TfrlDANFeRLFolha::Dinheiro(const Currency &valor)
{
    // Zero is formatted like any other amount. Callers that want a blank cell pass an empty text
    // instead, as MontarQuadroDuplicatas does for unused cells.
    return FormatarNumeroBR(QStringLiteral(",0.00"), valor.ToDouble());
}

QString TfrlDANFeRLFolha::DataFolha(const QDateTime &data)
{
    return DataInformada(data) ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), data) : QString();
}

QString TfrlDANFeRLFolha::DataHoraFolha(const QDateTime &data)
{
    // In these Delphi-style masks mm is the month and nn the minutes; swapping them would still
    // give plausible but wrong text.
    return DataInformada(data) ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), data)
                               : QString();
}

QString TfrlDANFeRLFolha::ChaveSemPrefixo(const QString &id)
{
    // An Id without the prefix passes through unchanged, so the method can be applied to either
    // form.
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
}

QStringList TfrlDANFeRLFolha::LinhasDe(const QString &texto)
{
    // The pair \r\n must be replaced before the single \r, or each Windows line end would count as
    // two breaks. "a\r\nb\rc" gives three lines. An empty text gives a list with one empty line,
    // not an empty list.
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

TRLDraw *TfrlDANFeRLFolha::FundoCinza(TRLDraw *caixa)
{
    // Pen and fill share the same grey, so the box shows no border of its own.
    caixa->Transparent = false;
    caixa->Color = kCinzaFolha;
    caixa->PenColor = kCinzaFolha;
    return caixa;
}

void TfrlDANFeRLFolha::Faixa(TRLLabel *l)
{
    l->Height = 24;
    l->Transparent = false;
    l->Color = QColor(0x80, 0x80, 0x80);
    l->FontColor = Qt::white;
    l->Layout = TRLLayout::Center;
}

// Builders ------------------------------------------------------------------------------------

TRLLabel *TfrlDANFeRLFolha::Rotulo(TRLContainer &dono, const QString &nome, int esquerda, int topo,
                                   int largura, const QString &texto, int tag, int pixels,
                                   bool negrito, TRLAlignment alinhamento)
{
    auto *l = Novo<TRLLabel>(dono, nome);
    l->Left = esquerda;
    l->Top = topo;
    l->Width = largura;
    // The height follows the letter size: a 7 pixel title gets a label 9 pixels high.
    l->Height = pixels + 2;
    l->Caption = texto;
    l->Tag = tag;
    l->Font = FonteRL(QStringLiteral("Arial"), pixels, negrito);
    l->Alignment = alinhamento;
    return l;
}

TRLDraw *TfrlDANFeRLFolha::Retangulo(TRLContainer &dono, int esquerda, int topo, int largura,
                                     int altura)
{
    // The box gets no name here. A caller that needs to find it later must enter it in controles_
    // itself, as CriarDesenhos and CriarContinuacao do.
    auto *d = dono.Add<TRLDraw>();
    d->Left = esquerda;
    d->Top = topo;
    d->Width = largura;
    d->Height = altura;
    return d;
}

TRLDraw *TfrlDANFeRLFolha::LinhaV(TRLContainer &dono, int esquerda, int topo, int altura)
{
    // A line is a box one pixel wide, so later steps can stretch it through Height just like a
    // frame.
    TRLDraw *d = Retangulo(dono, esquerda, topo, 1, altura);
    d->Shape = TRLDraw::TShape::VerticalLine;
    return d;
}

TRLDraw *TfrlDANFeRLFolha::LinhaH(TRLContainer &dono, int esquerda, int topo, int largura)
{
    TRLDraw *d = Retangulo(dono, esquerda, topo, largura, 1);
    d->Shape = TRLDraw::TShape::HorizontalLine;
    return d;
}

// Builds one framed row from cells given as "title|value name" with their left edge; a cell ends
// where the next one starts, the last at `direita`. With cells at 0 and 200 and a right edge of
// 740, the first title gets left 3 and width 196, its value left 7 and width 190, and the second
// title left 203 and width 536. The tops stay 0 until PosicionarLinhasQuadros places the row.
TfrlDANFeRLFolha::TLinha &
TfrlDANFeRLFolha::LinhaQuadro(TRLBand *banda, int topoQuadro, int linha,
                              const std::vector<std::pair<QString, int>> &celulas, int direita)
{
    // A negative right edge means the row runs to the full width of the band.
    if (direita < 0)
        direita = geo_.larguraBanda;
    TLinha l;
    l.banda = banda;
    l.linha = linha;
    l.topoQuadro = topoQuadro;
    // The frame starts at the first cell, so the list must hold at least one.
    const int inicio = celulas.front().second;
    l.moldura = Retangulo(*banda, inicio, 0, direita - inicio, 30);
    for (size_t i = 0; i < celulas.size(); ++i) {
        const QString &nome = celulas[i].first;
        const int esquerda = celulas[i].second;
        const int fim = i + 1 < celulas.size() ? celulas[i + 1].second : direita;
        TCelula c;
        // The frame's left side already closes the first cell, so that cell has no divider. Code
        // that walks the cells has to test the pointer.
        if (i > 0)
            c.divisor = LinhaV(*banda, esquerda, 0, 30);
        // value() gives an empty text for a missing part, so a cell written without "|" still gets
        // its value label, just without a name.
        const QStringList partes = nome.split(u'|');
        c.titulo = Rotulo(*banda, QString(), esquerda + 3, 0, fim - esquerda - 4, partes.value(0),
                          kTagRotuloFolha, 7);
        c.valor = Rotulo(*banda, partes.value(1), esquerda + 7, 0, fim - esquerda - 10, QString(),
                         geo_.tagValor, geo_.pixelsValor, true);
        l.celulas.push_back(c);
    }
    linhas_.push_back(std::move(l));
    // The stored row is returned, not the local one, which has been moved from; changes made
    // through it are seen by the later sizing steps.
    return linhas_.back();
}

void TfrlDANFeRLFolha::Texto(const QString &nome, const QString &texto) const
{
    // Labels, rotated ones included; a name the layout lacks is left alone.
    TRLControl *c = Controle(nome);
    if (dynamic_cast<TRLLabel *>(c) || dynamic_cast<TRLAngleLabel *>(c))
        DefinirTextoRL(c, texto);
}

// Turns the note's state into the status texts. The first match wins: the component's Cancelada
// flag, then the status code, then the emission type for a note without a code. With cStat 101
// both the band and the reason line say "NF-e CANCELADA", while 100 hides the reason line. The
// band is only switched on here; IniciarPreparacao is what hides it again.
void TfrlDANFeRLFolha::AplicarStatus()
{
    const TNFe &n = *NotaImpressa;
    auto *motivo = Valor(QStringLiteral("rllXmotivo"));
    auto *descricaoProtocolo = Valor(QStringLiteral("rllDadosVariaveis3_Descricao"));
    auto *protocolo = Valor(QStringLiteral("rllDadosVariaveis3"));
    auto *faixa = Valor(QStringLiteral("rllCanceladaDenegada"));
    auto *homologacao = Valor(QStringLiteral("rllHomologacao"));
    // What an earlier run hid or wrote is undone first, since most branches below set only part of
    // these controls.
    motivo->Visible = true;
    motivo->Caption.clear();
    descricaoProtocolo->Visible = true;
    protocolo->Visible = true;
    const auto faixaCom = [&](const QString &texto) {
        rlbCanceladaDenegada->Visible = true;
        faixa->Caption = texto;
        motivo->Caption = texto;
    };
    const int cStat = n.procNFe.cStat;
    if (DANFeComponente->Cancelada) {
        faixaCom(QStringLiteral("NF-e CANCELADA"));
    } else if (cStat == 100 || cStat == 150) {
        motivo->Visible = false;
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        faixaCom(QStringLiteral("NF-e CANCELADA"));
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        faixaCom(QStringLiteral("NF-e DENEGADA"));
    } else if (cStat > 0) {
        // For the remaining positive codes the reply's own reason is shown, and the protocol is
        // hidden along with its caption.
        motivo->Caption = n.procNFe.xMotivo;
        descricaoProtocolo->Visible = false;
        protocolo->Visible = false;
    } else if (n.ide.tpEmis == TFisTipoEmissao::teNormal ||
               n.ide.tpEmis == TFisTipoEmissao::teSCAN) {
        motivo->Caption = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
        descricaoProtocolo->Visible = false;
        protocolo->Visible = false;
        // This replaces the text and visibility that PrepararTextosGerais gives the same label, so
        // it must run after that method or the warning would be overwritten. With other emission
        // types and no status code, the reason line stays blank.
        homologacao->Visible = true;
        homologacao->Caption = QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL");
    }
}

// Loads the additional information into an auxiliary memo that serves as a measuring copy. It
// takes the font and width of the printed box, so its measured height tells whether the text fits
// there. The box must therefore have its final font before this runs.
void TfrlDANFeRLFolha::CarregarDadosAdicionais()
{
    auto *medida = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionaisAuxiliar"));
    const auto *box = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
    medida->Font = box->Font;
    medida->Width = box->Width;
    medida->Lines = LinhasDe(DANFeComponente->MontarInformacoesAdicionais(*NotaImpressa));
}

void TfrlDANFeRLFolha::PreencherCabecalho()
{
    const TNFe &n = *NotaImpressa;
    TFisNFeDANFeRL &d = *DANFeComponente;
    auto *chave = Valor(QStringLiteral("rllChave"));
    chave->Caption = AgruparChaveEmBlocos(ChaveSemPrefixo(n.infNFe.Id));
    // AutoSize makes the placed box follow the font, which the loop below relies on to see its own
    // progress.
    chave->AutoSize = true;
    // The key shrinks until it fits the key box with 10 pixels to spare.
    while (chave->Font.pointSizeF() > 4 && chave->PlacedBox().right() + 10 > geo_.larguraBanda)
        chave->Font.setPointSizeF(chave->Font.pointSizeF() - 1);
    auto *barras = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarras"));
    barras->Visible = true;
    // The barcode needs the bare key; the blanks between the blocks belong to the printed text
    // alone.
    barras->Value = ChaveSemPrefixo(n.infNFe.Id);

    const QString numero =
        QStringLiteral("Nº ") + (d.FormatarNumeroDocumento
                                     ? MascararNumeroDocumento(QString::number(n.ide.nNF))
                                     : QString::number(n.ide.nNF));
    Texto(QStringLiteral("rllNumNF0"), numero);
    Texto(QStringLiteral("rllNumNF1"), numero);
    // With serieComZeros series 1 prints as "SÉRIE 001", otherwise as "SÉRIE 1"; a series of more
    // than three digits is not cut.
    const QString serie = QStringLiteral("SÉRIE ") +
                          (geo_.serieComZeros ? QString::number(n.ide.serie).rightJustified(3, u'0')
                                              : QString::number(n.ide.serie));
    Texto(QStringLiteral("rllSERIE0"), serie);
    Texto(QStringLiteral("rllSERIE1"), serie);
    Texto(QStringLiteral("rllNatOperacao"), n.ide.natOp);
    Texto(QStringLiteral("rllEntradaSaida"), ConverteTipoNFParaStr(n.ide.tpNF));
    Texto(QStringLiteral("rllEmissao"), DataFolha(n.ide.dhEmi));
    Texto(QStringLiteral("rllSaida"), DataFolha(n.ide.dhSaiEnt));
    QString hora;
    // Version 2.0 keeps the exit time in a field of its own, the others within dhSaiEnt. The
    // version is a floating-point number, hence the tolerance. Midnight counts as no time given,
    // so it leaves the field blank.
    if (std::abs(n.infNFe.versao - 2.0) < 1e-9) {
        if (n.ide.hSaiEnt.isValid() && n.ide.hSaiEnt.time() != QTime(0, 0))
            hora = FormatDateTime(QStringLiteral("hh:nn:ss"), n.ide.hSaiEnt);
    } else if (DataInformada(n.ide.dhSaiEnt) && n.ide.dhSaiEnt.time() != QTime(0, 0)) {
        hora = FormatDateTime(QStringLiteral("hh:nn:ss"), n.ide.dhSaiEnt);
    }
    Texto(QStringLiteral("rllHoraSaida"), hora);

    auto *descricao = Valor(QStringLiteral("rllDadosVariaveis3_Descricao"));
    auto *protocolo = Valor(QStringLiteral("rllDadosVariaveis3"));
    descricao->Caption = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    auto *fs = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarrasFS"));
    const TFisTipoEmissao tpEmis = n.ide.tpEmis;
    fs->Visible = tpEmis == TFisTipoEmissao::teContingencia || tpEmis == TFisTipoEmissao::teFSDA;
    rlbAvisoContingencia->Visible = tpEmis != TFisTipoEmissao::teNormal;
    Texto(QStringLiteral("rllAvisoContingencia"),
          QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));
    auto *consulta1 = Valor(QStringLiteral("rllDadosVariaveis1a"));
    auto *consulta2 = Valor(QStringLiteral("rllDadosVariaveis1b"));
    // The layout may have no third line (its second line then ends with geo_.sufixoPortal).
    TRLLabel semTerceira;
    auto *consulta3 = Valor(QStringLiteral("rllDadosVariaveis1c"));
    if (!consulta3)
        consulta3 = &semTerceira;
    consulta2->Caption = d.EnderecoPortalNacional + geo_.sufixoPortal;
    // All three start hidden, and the cases below switch on what the emission type calls for.
    consulta1->Visible = consulta2->Visible = consulta3->Visible = false;
    const QString protocoloNota = n.procNFe.nProt + u' ' + DataHoraFolha(n.procNFe.dhRecbto);
    // Chooses what stands in the protocol field: the contingency code for security forms, the
    // registration or protocol for DPEC, and the authorisation protocol by default. The offline
    // type sets nothing here, so the field keeps the text it had.
    switch (tpEmis) {
    case TFisTipoEmissao::teContingencia:
    case TFisTipoEmissao::teFSDA: {
        descricao->Caption = QStringLiteral("DADOS DA NF-E");
        // One code feeds both the second barcode and, split into blocks, the text under the
        // caption, so the two cannot differ.
        const QString codigo = TFisNFe::MontarChaveContingencia(n);
        fs->Value = codigo;
        protocolo->Caption = AgruparChaveEmBlocos(codigo);
        break;
    }
    case TFisTipoEmissao::teDPEC:
        consulta1->Visible = consulta2->Visible = true;
        // A note that already has its protocol is treated as authorised: the contingency notice
        // goes away and the protocol is printed. Until then the registration number is shown, if
        // the component was given one.
        rlbAvisoContingencia->Visible = n.procNFe.nProt.isEmpty();
        if (rlbAvisoContingencia->Visible) {
            Texto(QStringLiteral("rllAvisoContingencia"),
                  QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida "
                                 "pela Receita Federal do Brasil"));
            descricao->Caption = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            if (!d.Protocolo.isEmpty())
                protocolo->Caption = d.Protocolo;
        } else {
            protocolo->Caption = protocoloNota.trimmed();
        }
        break;
    case TFisTipoEmissao::teOffLine:
        break;
    default:
        // The consultation lines appear once the note has a status. The third follows the first
        // through this chain, even when it is just the local label.
        consulta1->Visible = n.procNFe.cStat > 0;
        consulta2->Visible = consulta3->Visible = consulta1->Visible;
        // A protocol set on the component takes precedence over the note's. Trimming matters
        // because a note without protocol and receipt date would otherwise leave a lone blank.
        protocolo->Caption = !d.Protocolo.isEmpty() ? d.Protocolo : protocoloNota.trimmed();
        break;
    }
    auto *contingencia = Valor(QStringLiteral("rllContingencia"));
    if (DataInformada(n.ide.dhCont) && !n.ide.xJust.isEmpty())
        contingencia->Caption = QStringLiteral("Data / Hora da entrada em contingência: ") +
                                DataHoraFolha(n.ide.dhCont) +
                                QStringLiteral(" Motivo contingência: ") + n.ide.xJust;
    else
        contingencia->Caption = kSemContingenciaFolha;
}

void TfrlDANFeRLFolha::PreencherEmitente()
{
    const TNFe &n = *NotaImpressa;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TenderEmit &e = n.emit.enderEmit;
    // The designed sentence with its %s is saved the first time, because the label itself is
    // overwritten below. Without the saved text the next note would find no %s and keep the
    // previous emitter's name.
    if (ModeloRecebemosDe.isEmpty())
        ModeloRecebemosDe = TextoRL(Controle(QStringLiteral("rllRecebemosDe")));
    QString recebemos = ModeloRecebemosDe;
    recebemos.replace(QStringLiteral("%s"), n.emit.xNome);
    Texto(QStringLiteral("rllRecebemosDe"), recebemos);
    Texto(QStringLiteral("rllInscricaoEstadual"), n.emit.IE);
    Texto(QStringLiteral("rllInscrEstSubst"), n.emit.IEST);
    Texto(QStringLiteral("rllCNPJ"), FormatarCNPJCPFRL(n.emit.CNPJCPF));
    auto *nome = ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"));
    auto *endereco = ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"));
    // The common arrangement stacks name and address; a layout with a custom logo leaves both to
    // ArranjarLogoPersonalizado.
    if (!LogoPersonalizado()) {
        // A street number of "0" means there is none, so the comma is dropped with it: "RUA A, 10
        // " but "RUA A ".
        const QString numero =
            e.nro == QLatin1String("0") ? QString() : QStringLiteral(", ") + e.nro;
        nome->AutoSize = false;
        endereco->AutoSize = false;
        nome->Lines = {d.ObterNomeEmitenteImpresso(n.emit.xNome, n.emit.xFant)};
        QStringList linhas;
        QString linha1 = e.xLgr.trimmed() + numero + u' ';
        if (!e.xCpl.trimmed().isEmpty())
            linha1 += e.xCpl.trimmed();
        linha1 += QStringLiteral(" - ") + e.xBairro.trimmed() + QStringLiteral(" - CEP:") +
                  FormatarCEPRL(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") +
                  e.UF;
        linhas << linha1;
        if (!e.fone.trimmed().isEmpty())
            linhas << QStringLiteral("TEL: ") + FormatarFoneRL(e.fone);
        if (!d.Site.isEmpty())
            linhas << d.Site;
        if (!d.Email.isEmpty())
            linhas << d.Email;
        endereco->Lines = linhas;
        // The address begins where the name ends and stops 15 pixels above the end of the emitter
        // area. With alturaEmitente 120 and a name ending at 40, it gets 120 - 15 - 40 = 65
        // pixels.
        endereco->Top = nome->Top + nome->Height;
        endereco->Height = geo_.alturaEmitente - 15 - endereco->Top;
        return;
    }
    ArranjarLogoPersonalizado();
}

void TfrlDANFeRLFolha::PreencherDestinatario()
{
    const TNFe &n = *NotaImpressa;
    const TDest &d = n.dest;
    const TEnderDest &e = d.enderDest;
    Texto(QStringLiteral("rllDestNome"), d.xNome);
    // A foreign identification, when present, takes the place of the CNPJ or CPF and is printed
    // without formatting.
    Texto(QStringLiteral("rllDestCNPJ"),
          !d.idEstrangeiro.isEmpty() ? d.idEstrangeiro : FormatarCNPJCPFRL(d.CNPJCPF));
    QString endereco = e.xLgr;
    if (e.nro != QLatin1String("0"))
        endereco += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        endereco += u' ' + e.xCpl;
    Texto(QStringLiteral("rllDestEndereco"), endereco);
    Texto(QStringLiteral("rllDestBairro"), e.xBairro);
    Texto(QStringLiteral("rllDestCEP"), FormatarCEPRL(e.CEP));
    Texto(QStringLiteral("rllDestCidade"), e.xMun);
    Texto(QStringLiteral("rllDestFone"), FormatarFoneRL(e.fone));
    Texto(QStringLiteral("rllDestUF"), e.UF);
    Texto(QStringLiteral("rllDestIE"), d.IE);
}

namespace {

// Delivery and pick-up places are separate types with the same field names, hence the template.
// The prefix picks the labels, so "rllEnt" writes to rllEntNome, rllEntCNPJ and so on; the
// callback gives this free function access to Texto.
template <class TLocal>
void PreencherLocalFolha(const TLocal &l,
                         const std::function<void(const QString &, const QString &)> &texto,
                         const QString &p)
{
    texto(p + QStringLiteral("Nome"), l.xNome);
    texto(p + QStringLiteral("CNPJ"), FormatarCNPJCPFRL(l.CNPJCPF));
    texto(p + QStringLiteral("IE"), l.IE);
    QString endereco = l.xLgr;
    if (l.nro != QLatin1String("0"))
        endereco += QStringLiteral(", ") + l.nro;
    if (!l.xCpl.isEmpty())
        endereco += QStringLiteral(" - ") + l.xCpl;
    texto(p + QStringLiteral("Endereco"), endereco);
    texto(p + QStringLiteral("Bairro"), l.xBairro);
    texto(p + QStringLiteral("CEP"), FormatarCEPRL(l.CEP));
    texto(p + QStringLiteral("Cidade"), l.xMun);
    texto(p + QStringLiteral("UF"), l.UF);
    texto(p + QStringLiteral("Fone"), FormatarFoneRL(l.fone));
}

} // namespace

void TfrlDANFeRLFolha::PreencherEntrega()
{
    const TEntrega &e = NotaImpressa->entrega;
    // The street decides whether the band prints. The labels are filled either way, so a hidden
    // band does not keep another note's address.
    rlbEntrega->Visible = !e.xLgr.isEmpty();
    PreencherLocalFolha(
        e, [this](const QString &n, const QString &t) { Texto(n, t); }, QStringLiteral("rllEnt"));
}

void TfrlDANFeRLFolha::PreencherRetirada()
{
    const TRetirada &r = NotaImpressa->retirada;
    // As for the delivery place, an empty street hides the band.
    rlbRetirada->Visible = !r.xLgr.isEmpty();
    PreencherLocalFolha(
        r, [this](const QString &n, const QString &t) { Texto(n, t); }, QStringLiteral("rllRet"));
}

void TfrlDANFeRLFolha::PreencherImpostos()
{
    const TICMSTot &t = NotaImpressa->total.ICMSTot;
    // The flag affects the arrangement of the row, not the value: rllTotalTributos is written
    // below in either case.
    const bool tributos =
        t.vTotTrib.ToDouble() > 0 && DANFeComponente->ImprimeTributos == TfisTributos::trbNormal;
    Texto(QStringLiteral("rllBaseICMS"), Dinheiro(t.vBC));
    Texto(QStringLiteral("rllValorICMS"), Dinheiro(t.vICMS));
    Texto(QStringLiteral("rllBaseICMSST"), Dinheiro(t.vBCST));
    Texto(QStringLiteral("rllValorICMSST"), Dinheiro(t.vST));
    Texto(QStringLiteral("rllTotalTributos"), Dinheiro(t.vTotTrib));
    Texto(QStringLiteral("rllTotalProdutos"), Dinheiro(t.vProd));
    Texto(QStringLiteral("rllValorFrete"), Dinheiro(t.vFrete));
    Texto(QStringLiteral("rllValorSeguro"), Dinheiro(t.vSeg));
    Texto(QStringLiteral("rllDescontos"), Dinheiro(t.vDesc));
    Texto(QStringLiteral("rllAcessorias"), Dinheiro(t.vOutro));
    Texto(QStringLiteral("rllValorIPI"), Dinheiro(t.vIPI));
    Texto(QStringLiteral("rllTotalNF"), Dinheiro(t.vNF));
    // Row 1: the last cell keeps its place; the others share the room before it (a divider
    // of -1 leaves its cell out).
    const std::vector<int> divisores = DivisoresImpostos(tributos);
    for (TLinha &l : linhas_) {
        if (l.banda != rlbImposto || l.linha != 0)
            continue;
        for (size_t i = 0; i < l.celulas.size(); ++i) {
            TCelula &c = l.celulas[i];
            const bool visivel = divisores[i] >= 0;
            c.titulo->Visible = c.valor->Visible = visivel;
            if (c.divisor)
                c.divisor->Visible = visivel;
            if (!visivel)
                continue;
            size_t proximo = i + 1;
            // Hidden cells are passed over, so their room goes to the visible cell before them;
            // after the last visible one the band's edge is the limit.
            while (proximo < divisores.size() && divisores[proximo] < 0)
                ++proximo;
            const int fim = proximo < divisores.size() ? divisores[proximo] : geo_.larguraBanda;
            if (c.divisor)
                c.divisor->Left = divisores[i];
            c.titulo->Left = divisores[i] + 3;
            c.valor->Left = divisores[i] + 7;
            c.valor->Width = fim - 3 - c.valor->Left;
        }
    }
}

void TfrlDANFeRLFolha::PreencherISSQN()
{
    const TNFe &n = *NotaImpressa;
    const TISSQNtot &t = n.total.ISSQNtot;
    Texto(QStringLiteral("rllISSQNInscricao"), n.emit.IM);
    Texto(QStringLiteral("rllISSQNValorServicos"), Dinheiro(t.vServ));
    Texto(QStringLiteral("rllISSQNBaseCalculo"), Dinheiro(t.vBC));
    Texto(QStringLiteral("rllISSQNValor"), Dinheiro(t.vISS));
    // Shown on request, or when the service totals add up to more than zero and the emitter also
    // has a municipal registration.
    rlbISSQN->Visible =
        DANFeComponente->ExibeDadosISSQN ||
        ((t.vServ.ToDouble() + t.vBC.ToDouble() + t.vISS.ToDouble()) > 0 && !n.emit.IM.isEmpty());
}

void TfrlDANFeRLFolha::PreencherTransporte()
{
    const TNFe &n = *NotaImpressa;
    const TTransp &t = n.transp;
    Texto(QStringLiteral("rllTransNome"), t.transporta.xNome);
    bool ok = false;
    // The wording of the freight mode depends on the layout version, so a version that cannot be
    // converted is treated as 4.00.
    TfisVersaoDF versao = ConverteNumeroParaVersaoDF(ok, n.infNFe.versao);
    if (!ok)
        versao = TfisVersaoDF::ve400;
    Texto(QStringLiteral("rllTransModFrete"),
          ConverteModalidadeFreteParaTextoDANFE(t.modFrete, versao));
    Texto(QStringLiteral("rllTransCodigoANTT"), t.veicTransp.RNTC);
    Texto(QStringLiteral("rllTransPlaca"), t.veicTransp.placa);
    Texto(QStringLiteral("rllTransUFPlaca"), t.veicTransp.UF);
    Texto(QStringLiteral("rllTransCNPJ"), FormatarCNPJCPFRL(t.transporta.CNPJCPF));
    Texto(QStringLiteral("rllTransEndereco"), t.transporta.xEnder);
    Texto(QStringLiteral("rllTransCidade"), t.transporta.xMun);
    Texto(QStringLiteral("rllTransUF"), t.transporta.UF);
    Texto(QStringLiteral("rllTransIE"), t.transporta.IE);

    const QStringList nomes = {
        QStringLiteral("rllTransQTDE"),      QStringLiteral("rllTransEspecie"),
        QStringLiteral("rllTransMarca"),     QStringLiteral("rllTransNumeracao"),
        QStringLiteral("rllTransPesoBruto"), QStringLiteral("rllTransPesoLiq")};
    const auto valores = [](const TVolCollectionItem &v) {
        const auto peso = [](const Currency &p) {
            return p.ToDouble() > 0 ? FormatarNumeroBR(QStringLiteral(",0.000"), p.ToDouble())
                                    : QString();
        };
        // The order must match `nomes`, since both lists are read with the same index. A quantity
        // or weight of zero becomes a blank, not a printed zero.
        return QStringList{v.qVol > 0 ? QString::number(v.qVol) : QString(),
                           v.esp,
                           v.marca,
                           v.nVol,
                           peso(v.pesoB),
                           peso(v.pesoL)};
    };
    // The designed labels are cleared first, because a note without volumes never enters the loop
    // below and would show the previous note's data.
    for (int c = 0; c < nomes.size(); ++c)
        Texto(nomes[c], QString());
    for (int k = 0; k < t.vol.Count(); ++k) {
        const QStringList v = valores(*t.vol.Items(k));
        for (int c = 0; c < nomes.size(); ++c) {
            TRLLabel *base = Valor(nomes[c]);
            if (k == 0) {
                base->Caption = v[c];
                continue;
            }
            // The first volume uses the designed labels; each further one gets copies stacked
            // below them, named with the volume's index, such as rllTransQTDE1. transporteExtra_
            // keeps track of these labels, which were added for this note.
            auto *l = Novo<TRLLabel>(*rlbTransp, nomes[c] + QString::number(k));
            l->Alignment = base->Alignment;
            l->AutoSize = base->AutoSize;
            l->Font = base->Font;
            l->Tag = base->Tag;
            l->Width = base->Width;
            l->Height = base->Height;
            l->Left = base->Left;
            // The copies are placed from the designed label, so its top and height must be final
            // by now. With top 80 and height 12, the third volume (k = 2) lands at 104.
            l->Top = base->Top + k * base->Height;
            l->Caption = v[c];
            transporteExtra_.push_back(l);
        }
    }
    // The box grows by one label height per further volume.
    const int extra = std::max(0, t.vol.Count() - 1) * alturaLabel_;
    for (TLinha &l : linhas_) {
        if (l.banda != rlbTransp || l.linha != 2)
            continue;
        // The growth is added to the current height, for example 24 pixels for three volumes with
        // labels 12 high. PosicionarLinhasQuadros sets the frame and dividers back to one row;
        // running this twice without it would stretch them twice.
        l.moldura->Height += extra;
        for (TCelula &c : l.celulas)
            if (c.divisor)
                c.divisor->Height += extra;
    }
    rlbTransp->Height += extra;
}

void TfrlDANFeRLFolha::PreencherFatura()
{
    const TNFe &n = *NotaImpressa;
    const TFat &f = n.cobr.fat;
    TFisNFeDANFeRL &d = *DANFeComponente;
    rlbFaturaReal->Visible = d.ExibeCampoFatura;
    // From version 4.00 on the payment kind is not consulted, and the band needs an invoice
    // number. The small tolerance guards against 4.0 stored a fraction lower.
    if (n.infNFe.versao >= 4.0 - 1e-9) {
        Texto(QStringLiteral("rllFaturaTitulo0"), QString());
        Texto(QStringLiteral("rllFatura0"), QStringLiteral("DADOS DA FATURA"));
        rlbFaturaReal->Visible = !f.nFat.isEmpty() && d.ExibeCampoFatura;
    } else {
        // In older versions cash and instalment payments show the band even without an invoice
        // number; for the other kinds the number is required.
        switch (n.ide.indPag) {
        case TfisIndicadorPagamento::indPag0:
            Texto(QStringLiteral("rllFatura0"), geo_.textoAVista);
            break;
        case TfisIndicadorPagamento::indPag1:
            Texto(QStringLiteral("rllFatura0"), QStringLiteral("PAGAMENTO A PRAZO"));
            break;
        default:
            Texto(QStringLiteral("rllFatura0"), QStringLiteral("OUTROS"));
            rlbFaturaReal->Visible = !f.nFat.isEmpty() && d.ExibeCampoFatura;
            break;
        }
    }
    const QStringList titulos = {QStringLiteral("NÚMERO"), QStringLiteral("VALOR ORIGINAL"),
                                 QStringLiteral("VALOR DESCONTO"), QStringLiteral("VALOR LÍQUIDO")};
    const QStringList valores = {f.nFat, Dinheiro(f.vOrig), Dinheiro(f.vDesc), Dinheiro(f.vLiq)};
    // Fixed left edges for the four pairs of title and value. Without an invoice number both
    // captions are blanked, so no title stands over an empty value.
    const int esquerdas[] = {264, 439, 541, 652};
    for (int i = 0; i < 4; ++i) {
        auto *t = Valor(QStringLiteral("rllFaturaTitulo%1").arg(i + 1));
        auto *v = Valor(QStringLiteral("rllFatura%1").arg(i + 1));
        t->Caption = f.nFat.isEmpty() ? QString() : titulos[i];
        v->Caption = f.nFat.isEmpty() ? QString() : valores[i];
        t->Left = v->Left = esquerdas[i];
    }
}

void TfrlDANFeRLFolha::MontarQuadroDuplicatas()
{
    const TNFe &n = *NotaImpressa;
    const int total = n.cobr.dup.Count();
    rlbFatura->Visible = total > 0 && DANFeComponente->ExibeCampoDuplicata;
    // Cells are numbered from 1 and the note's list from 0, hence i - 1. Cells past the last
    // instalment are blanked, and instalments beyond maximoDuplicatas are not printed.
    for (int i = 1; i <= geo_.maximoDuplicatas; ++i) {
        const bool tem = i <= total;
        const TDupCollectionItem *dup = tem ? n.cobr.dup.Items(i - 1) : nullptr;
        Texto(QStringLiteral("rllFatNum%1").arg(i), tem ? dup->nDup : QString());
        Texto(QStringLiteral("rllFatData%1").arg(i), tem ? DataFolha(dup->dVenc) : QString());
        Texto(QStringLiteral("rllFatValor%1").arg(i), tem ? Dinheiro(dup->vDup) : QString());
    }
    // Only the cells that print count for the size, so the total is capped at what the grid can
    // hold.
    DimensionarGrade(rlbFatura, QStringLiteral("DUPLICATAS"),
                     std::min(total, geo_.maximoDuplicatas));
}

void TfrlDANFeRLFolha::MontarQuadroPagamentos()
{
    const TNFe &n = *NotaImpressa;
    const int total = n.pag.Count();
    rlbPagamentoReal->Visible =
        DANFeComponente->ExibeCampoDePagamento == TfisInformacoesDePagamento::eipQuadro &&
        total > 0;
    // Unlike the instalment cells, the payment cells are numbered from 0, so the index serves both
    // the cell name and the list.
    for (int i = 0; i < geo_.maximoPagamentos; ++i) {
        const bool tem = i < total;
        const TpagCollectionItem *p = tem ? n.pag.Items(i) : nullptr;
        Texto(QStringLiteral("RLPagDescricao%1").arg(i),
              tem ? ConverteFormaPagamentoParaDescricao(p->tPag, p->xPag) : QString());
        Texto(QStringLiteral("RLPagValor%1").arg(i), tem ? Dinheiro(p->vPag) : QString());
    }
    DimensionarGrade(rlbPagamentoReal, QStringLiteral("PAGAMENTO"),
                     std::min(total, geo_.maximoPagamentos));
}

int TfrlDANFeRLFolha::AlturaGrade(int impressas, int passo) const
{
    const int porLinha = geo_.celulasPorLinha;
    // The division rounds up: 7 cells at 3 per row need (7 + 2) / 3 = 3 rows, and a step of 13
    // then gives 27 + 13 * 2 = 53 pixels. Even with nothing to print one row remains, 27 pixels
    // high.
    const int linhas = std::max(1, (impressas + porLinha - 1) / porLinha);
    return 27 + passo * (linhas - 1);
}

// Stretches a grid's frame and dividers to the same height. They are found by names such as
// "X#moldura" and "X#divisor1"; the search stops at the first missing number, so the dividers must
// be numbered from 1 without gaps.
void TfrlDANFeRLFolha::AjustarGrade(const QString &chave, int altura)
{
    Controle(chave + QStringLiteral("#moldura"))->Height = altura;
    for (int d = 1;; ++d) {
        TRLControl *divisor = Controle(chave + QStringLiteral("#divisor%1").arg(d));
        if (!divisor)
            break;
        divisor->Height = altura;
    }
}

// Finds the last blank or line end before which the text fits in `altura`, and returns that
// character's position. The result is -1 when the text has no break or when even the part before
// the first one is too high, so the caller must handle a negative value.
int TfrlDANFeRLFolha::PosicaoCorteDadosAdicionais(const TRLMemo &memo, const QString &texto,
                                                  int altura)
{
    // Break positions in order; the height of the text before a break grows with the break,
    // so the last one that fits is found by halving.
    std::vector<int> quebras;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u' ' || c == u'\r' || c == u'\n')
            quebras.push_back(i);
    }
    // A local memo with the same font and width does the measuring, so the trials leave the
    // caller's memo untouched.
    TRLMemo medida;
    medida.Font = memo.Font;
    medida.Width = memo.Width;
    const auto cabe = [&](int posicao) {
        medida.Lines = LinhasDe(texto.left(posicao));
        return medida.MeasureHeight(medida.Width) <= altura;
    };
    // Suppose the breaks are at 4, 9, 15 and 21 and the text fits up to 15. The search tries 9,
    // which fits, then 15, which fits too, then 21, which does not, and returns 15. `achada` keeps
    // the best position so far.
    int baixo = 0, alto = int(quebras.size()) - 1, achada = -1;
    while (baixo <= alto) {
        const int meio = (baixo + alto) / 2;
        if (cabe(quebras[size_t(meio)])) {
            achada = quebras[size_t(meio)];
            baixo = meio + 1;
        } else {
            alto = meio - 1;
        }
    }
    return achada;
}

// Shares the additional information between the box on the first page and the continuation band.
// CarregarDadosAdicionais must have filled the auxiliary memo before, because its text and
// measured height decide whether a split is needed.
void TfrlDANFeRLFolha::DividirDadosAdicionais()
{
    auto *box = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
    auto *medida = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionaisAuxiliar"));
    auto *continuacao = ControleDe<TRLMemo>(QStringLiteral("rlmContinuacaoDadosAdicionais"));
    const QString texto = medida->Lines.join(QStringLiteral("\r\n"));
    // With automatic expansion, or when the whole text fits, nothing is cut and the box below
    // receives all of it.
    if (DANFeComponente->ExpandirDadosAdicionaisAuto ||
        box->Height >= medida->MeasureHeight(medida->Width)) {
        rlbContinuacaoInformacoesComplementares->Visible = false;
    } else {
        rlbContinuacaoInformacoesComplementares->Visible = true;
        const int corte = PosicaoCorteDadosAdicionais(*medida, texto, box->Height);
        // When no break fits, `corte` is -1: the box gets no text, and mid(0) on the next line
        // sends everything to the continuation.
        medida->Lines = LinhasDe(texto.left(std::max(0, corte)));
        // Skipping one character drops the break itself, which would otherwise start the
        // continuation with a blank.
        continuacao->Lines = LinhasDe(texto.mid(corte + 1));
        // The font must be in place before the height is measured below, or the frame would be
        // sized for other letters.
        continuacao->Font = medida->Font;
        // The frame follows the memo.
        const int fundo = continuacao->Top + continuacao->MeasureHeight(continuacao->Width) + 2;
        Controle(QStringLiteral("rliContinuacaoBaixo"))->Top = fundo;
        for (const char *n : {"rliContinuacaoEsq", "rliContinuacaoDir"}) {
            TRLControl *l = Controle(QString::fromLatin1(n));
            l->Height = fundo - l->Top;
        }
    }
    // By now the auxiliary memo holds either the whole text or the part before the cut, so one
    // assignment covers both cases.
    box->Lines = medida->Lines;
    auto *fisco = ControleDe<TRLMemo>(QStringLiteral("rlmDadosFisco"));
    fisco->Lines = LinhasDe(NotaImpressa->procNFe.xMsg);
}

bool TfrlDANFeRLFolha::subItensDataRecord(int registro)
{
    // Records count from 1 and the note's items from 0, so record 1 sets index 0. The index moves
    // even when the answer is false, one past the last item, so it is valid only after a true
    // result.
    IndiceItem = registro - 1;
    return NotaImpressa && registro <= NotaImpressa->det.Count();
}

void TfrlDANFeRLFolha::rlbContinuacaoInformacoesComplementaresBeforePrint()
{
    // When the first page may not carry the continuation, a new page is started before the band
    // prints; on later pages it stays where it is.
    if (!DANFeComponente->ImprimeContinuacaoDadosAdicionaisPrimeiraPagina &&
        RLNFe.PageNumber() == 1)
        RLNFe.NewPage();
}

// Connects the report, the item detail and the bands to the methods of the form. The handlers
// capture `this` and reach the bands through member pointers, so the bands must exist before this
// is called.
void TfrlDANFeRLFolha::LigarEventos()
{
    RLNFe.BeforePrint = [this](TRLReport &, bool &) { RLNFeBeforePrint(); };
    // The counter lives inside the lambda, which is why it is mutable. It is raised before use, so
    // the first request asks for record 1.
    RLNFe.OnNeedData = [this, registro = 0](TRLReport &) mutable {
        return RLNFeDataRecord(++registro);
    };
    subItens->OnNeedData = [this](TRLSubDetail &s) { return subItensDataRecord(s.RecordNumber()); };
    rlbEmitente->BeforePrint = [this](TRLBand &, bool &) { rlbEmitenteBeforePrint(); };
    rlbItens->BeforePrint = [this](TRLBand &, bool &imprimir) { rlbItensBeforePrint(imprimir); };
    RLBandInfAd->BeforePrint = [this](TRLBand &, bool &imprimir) {
        auto *memo = ControleDe<TRLMemo>(QStringLiteral("rlmInfAdProd"));
        // The additional product information gets a band of its own only if that mode is chosen
        // and the memo has text other than blanks.
        imprimir = !memo->PrintedText().trimmed().isEmpty() &&
                   DANFeComponente->ExibeInforAdicProduto == TinfAdcProd::infSeparadamente;
        if (imprimir) {
            // The band takes the memo's height plus 2 pixels, but at least one item row. A memo
            // measuring 30 with rows of 12 gives 32: the side lines become 32 high and the bottom
            // line goes to 31, the last pixel within the band.
            const int h = std::max(alturaItem_, memo->MeasureHeight(memo->Width) + 2);
            RLBandInfAd->Height = h;
            for (TRLControl *c :
                 {Controle(QStringLiteral("rliInfAdEsq")), Controle(QStringLiteral("rliInfAdDir"))})
                c->Height = h;
            Controle(QStringLiteral("rliInfAdBaixo"))->Top = h - 1;
        }
    };
    rlbDadosAdicionais->BeforePrint = [this](TRLBand &, bool &) {
        rlbDadosAdicionaisBeforePrint();
    };
    rlbContinuacaoInformacoesComplementares->BeforePrint = [this](TRLBand &, bool &) {
        rlbContinuacaoInformacoesComplementaresBeforePrint();
    };
}

// Fills the item cells that the layouts share. MontarDescricaoProduto takes the index, not the
// item, so `item` must be the one at IndiceItem or the description would belong to another
// product.
void TfrlDANFeRLFolha::PreencherItemComum(const TDetCollectionItem &item)
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;
    const TProd &p = item.prod;
    const fisnfe::TICMS &icms = item.imposto.ICMS;
    const auto memo = [this](const char *nome) {
        return ControleDe<TRLMemo>(QString::fromLatin1(nome));
    };
    memo("rlmDescricao")->Lines = LinhasDe(d.MontarDescricaoProduto(n, IndiceItem));
    QString infAd = item.infAdProd.trimmed();
    // The component's line mark becomes a real line end first, so that LinhasDe can split there.
    infAd.replace(d.ObterQuebraDeLinha(), QStringLiteral("\r\n"));
    // An empty text is given as an empty list, because LinhasDe would return one empty line for
    // it.
    memo("rlmInfAdProd")->Lines = infAd.isEmpty() ? QStringList() : LinhasDe(infAd);
    memo("txtNCM")->Lines = {p.NCM};
    memo("txtCFOP")->Lines = {p.CFOP};
    QString unidade, quantidade, valor;
    TImprimirUnidQtdeValor modo = d.ImprimeValor;
    // When both units were asked for but are the same, one is enough: "UN" with "UN" falls back to
    // the commercial values instead of printing the pair twice.
    if (modo == TImprimirUnidQtdeValor::iuComercialETributavel && p.uCom == p.uTrib)
        modo = TImprimirUnidQtdeValor::iuComercial;
    switch (modo) {
    case TImprimirUnidQtdeValor::iuComercial:
        unidade = p.uCom;
        quantidade = d.FormatarQuantidade(p.qCom.ToDouble(), true);
        valor = d.FormatarValorUnitario(p.vUnCom);
        break;
    case TImprimirUnidQtdeValor::iuTributavel:
        unidade = p.uTrib;
        quantidade = d.FormatarQuantidade(p.qTrib.ToDouble(), true);
        valor = d.FormatarValorUnitario(p.vUnTrib);
        break;
    case TImprimirUnidQtdeValor::iuComercialETributavel:
        unidade = d.FormatarUnidades(p.uCom, p.uTrib);
        quantidade = d.FormatarQuantidades(p.qCom.ToDouble(), p.qTrib.ToDouble());
        valor = d.FormatarValoresUnitarios(p.vUnCom, p.vUnTrib);
        break;
    }
    memo("txtUnidade")->Lines = LinhasDe(unidade);
    memo("txtQuantidade")->Lines = LinhasDe(quantidade);
    memo("txtValorUnitario")->Lines = LinhasDe(valor);
    memo("txtBaseICMS")->Lines = {Dinheiro(icms.vBC)};
    memo("txtValorICMS")->Lines = {Dinheiro(icms.vICMS)};
    memo("txtValorIPI")->Lines = {Dinheiro(item.imposto.IPI.vIPI)};
    memo("txtAliqICMS")->Lines = {Dinheiro(icms.pICMS)};
    memo("txtAliqIPI")->Lines = {Dinheiro(item.imposto.IPI.pIPI)};
}

// Sizes the item row to its tallest visible memo and stretches the vertical lines to match. The
// memos must already have their texts and widths. With a minimum of 12, a memo at top 1 measuring
// 30 and a slack of 2, the row becomes 33 high and the bottom line goes to 32.
int TfrlDANFeRLFolha::AjustarAlturaItem(int minimo, const std::vector<TRLDraw *> &verticais,
                                        TRLControl *baixo, int folga)
{
    int altura = minimo;
    for (const auto &c : rlbItens->Controls)
        if (const auto *m = dynamic_cast<const TRLMemo *>(c.get()); m && m->Visible)
            altura = std::max(altura, m->Top + m->MeasureHeight(m->Width) + folga);
    rlbItens->Height = altura;
    for (TRLDraw *linha : verticais)
        linha->Height = altura;
    baixo->Top = altura - 1;
    return altura;
}

void TfrlDANFeRLFolha::PrepararTextosGerais()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;
    Controle(QStringLiteral("rllResumo"))->Visible = d.ExibeResumoCanhoto;
    // A text set on the component replaces the summary; otherwise one is put together from
    // emission date, recipient and total.
    if (d.ExibeResumoCanhoto)
        Texto(QStringLiteral("rllResumo"),
              !d.TextoResumoCanhoto.isEmpty()
                  ? d.TextoResumoCanhoto
                  : QStringLiteral("EMISSÃO: ") + DataFolha(n.ide.dhEmi) +
                        QStringLiteral("  -  DEST. / REM.: ") + n.dest.xNome +
                        QStringLiteral("  -  VALOR TOTAL: R$ ") + Dinheiro(n.total.ICMSTot.vNF));
    auto *sistema = Valor(QStringLiteral("rllSistema"));
    sistema->Caption = d.Sistema;
    sistema->Visible = !d.Sistema.isEmpty();
    auto *usuario = Valor(QStringLiteral("rllUsuario"));
    usuario->Caption = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                       DataHoraFolha(QDateTime::currentDateTime()) + QStringLiteral(" - ") +
                       d.Usuario;
    // The whole line depends on the user name: without one, the date and time of printing are
    // hidden too.
    usuario->Visible = !d.Usuario.isEmpty();
    auto *homologacao = Valor(QStringLiteral("rllHomologacao"));
    homologacao->Caption = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL");
    homologacao->Visible = n.ide.tpAmb == TFisTipoAmbiente::taHomologacao;
}

void TfrlDANFeRLFolha::CarregarLogoEMarcaDagua()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    auto *nome = ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"));
    auto *endereco = ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"));
    // If no logo could be loaded, the address moves to the name's column and takes its width,
    // using the room meant for the picture.
    if (!TDFeReportFortes::CarregarImagemLogo(*logo, d.Logo)) {
        endereco->Left = nome->Left;
        endereco->Width = nome->Width;
    }
    // The picture is cleared first, so a note without a watermark file does not keep the one
    // loaded for an earlier note.
    RLNFe.Watermark.Picture = QImage();
    if (!d.MarcadAgua.isEmpty() && QFileInfo(d.MarcadAgua).isFile())
        RLNFe.Watermark.LoadFromFile(d.MarcadAgua);
}

// Bands as designed --------------------------------------------------------------------------

void TfrlDANFeRLFolha::CriarDesenhos(TRLContainer &dono, std::initializer_list<TDesenho> desenhos)
{
    // Turns a table of drawings into controls, in table order. Names are read as Latin-1 and must
    // be plain identifiers; texts are read as UTF-8, which keeps their accents.
    for (const TDesenho &c : desenhos) {
        const QString nome = QString::fromLatin1(c.nome);
        const QString texto = QString::fromUtf8(c.texto);
        TRLControl *controle = nullptr;
        // A control at the drawing's place and size.
        const auto posicionado = [&c]<class T>(T *x) {
            x->Left = c.esquerda;
            x->Top = c.topo;
            x->Width = c.largura;
            x->Height = c.altura;
            return x;
        };
        switch (c.tipo) {
        case TDesenho::Caixa:
            controle = Retangulo(dono, c.esquerda, c.topo, c.largura, c.altura);
            // Retangulo takes no name, so the box is entered here; the same goes for the
            // horizontal line below. The other kinds hand their name to Novo or Rotulo.
            controles_.insert(nome, controle);
            break;
        case TDesenho::Horizontal:
            controle = LinhaH(dono, c.esquerda, c.topo, c.largura);
            controles_.insert(nome, controle);
            break;
        case TDesenho::Texto: {
            TRLLabel *l = Rotulo(dono, nome, c.esquerda, c.topo, c.largura, texto, c.tag, c.pixels,
                                 c.negrito, c.alinhamento);
            if (c.vermelho)
                l->FontColor = Qt::red;
            controle = l;
            break;
        }
        case TDesenho::Memo: {
            auto *m = posicionado(Novo<TRLMemo>(dono, nome));
            m->AutoSize = false;
            m->Alignment = c.alinhamento;
            m->Tag = c.tag;
            m->Font = FonteRL(QStringLiteral("Arial"), c.pixels, c.negrito);
            controle = m;
            break;
        }
        case TDesenho::Imagem: {
            auto *i = posicionado(Novo<TRLImage>(dono, nome));
            i->Center = true;
            i->Scaled = true;
            controle = i;
            break;
        }
        case TDesenho::Barras:
            controle = posicionado(Novo<TRLBarcode>(dono, nome));
            break;
        case TDesenho::Pagina: {
            auto *f = posicionado(Novo<TRLSystemInfo>(dono, nome));
            f->Info = TRLInfoType::PageAndLast;
            f->Text = texto;
            f->Alignment = c.alinhamento;
            f->Font = FonteRL(QStringLiteral("Arial"), c.pixels);
            controle = f;
            break;
        }
        }
        // Applied after the switch, so it works for whichever kind of control was created.
        if (c.oculto)
            controle->Visible = false;
    }
}

void TfrlDANFeRLFolha::AtrasDosTextos(TRLBand &banda, TRLDraw *cinza)
{
    // Moves the grey box to second place in the band's list, right after the first control, and
    // shifts the ones in between by one without changing their order: frame, a, b, grey becomes
    // frame, grey, a, b. The box must belong to this band and must not already be its first
    // control.
    auto &controles = banda.Controls;
    auto it = std::find_if(controles.begin(), controles.end(),
                           [cinza](const auto &c) { return c.get() == cinza; });
    std::rotate(controles.begin() + 1, it, it + 1);
}

// Preparation --------------------------------------------------------------------------------

bool TfrlDANFeRLFolha::IniciarPreparacao()
{
    // A false result means there is nothing to prepare, and the caller has to stop, since the
    // filling methods use both pointers without testing them.
    if (!NotaImpressa || !DANFeComponente)
        return false;
    TDFeReportFortes::AplicarMargens(RLNFe, *DANFeComponente);
    // AplicarStatus only ever shows this band, so it has to be hidden here for each note.
    rlbCanceladaDenegada->Visible = false;
    return true;
}

// Runs the filling steps in the order they depend on. Fonts come first because row heights and
// text measures follow from them; row heights precede the transport box, which adds to them; and
// the additional information is loaded before it is divided. `retiradaAntes` changes just the
// moment at which the pick-up and delivery bands are filled.
void TfrlDANFeRLFolha::PreencherFolha(bool retiradaAntes)
{
    AplicarFontes();
    AjustarAlturaLinhas();
    CarregarDadosAdicionais();
    PreencherCabecalho();
    PreencherEmitente();
    PreencherDestinatario();
    if (retiradaAntes) {
        PreencherRetirada();
        PreencherEntrega();
    }
    PreencherImpostos();
    PreencherISSQN();
    PreencherTransporte();
    if (!retiradaAntes) {
        PreencherEntrega();
        PreencherRetirada();
    }
    PreencherFatura();
    MontarQuadroDuplicatas();
    MontarQuadroPagamentos();
    AjustarRotulosItens();
    DividirDadosAdicionais();
}

// Places the framed rows for a row height of L pixels. A row's top is its frame's top plus its
// index times L: for a frame at 12 and L = 28, row 2 starts at 12 + 56 = 68. Heights are set, not
// added to, so any stretching done for an earlier note is undone.
void TfrlDANFeRLFolha::PosicionarLinhasQuadros(int L, int topoCinza)
{
    for (TLinha &l : linhas_) {
        const int topo = l.topoQuadro + l.linha * L;
        l.moldura->Top = topo;
        l.moldura->Height = L;
        for (TCelula &c : l.celulas) {
            if (c.divisor) {
                c.divisor->Top = topo;
                c.divisor->Height = L;
            }
            c.titulo->Top = topo + 1;
            // Converts points to pixels at 96 per inch and adds 15 percent for the line: 9 points
            // are 12 pixels, times 1.15 is 13.8, rounded up to 14. A font sized in pixels reports
            // no points and gets 12.
            c.valor->Height = c.valor->Font.pointSizeF() > 0
                                  ? int(std::ceil(c.valor->Font.pointSizeF() * 96.0 / 72.0 * 1.15))
                                  : 12;
            // The value stands on the bottom of its row, and the title keeps to the top. In a row
            // from 68 to 96, a value 14 high starts at 82.
            c.valor->Top = topo + L - c.valor->Height;
        }
    }
    // Read after the loop, when the label has its final height; PreencherTransporte uses it to
    // grow the box for further volumes.
    alturaLabel_ = Valor(QStringLiteral("rllTransQTDE"))->Height;
    // The grey cell of the note's total follows its row.
    if (auto *cinza = Controle(QStringLiteral("rliTotalNFCinza"))) {
        cinza->Top = topoCinza;
        cinza->Height = L - 1;
    }
}

// Gives the places of the quantity, unit value and total columns. With a discount column the
// layout's own measures are returned untouched; without one, the three columns share the room from
// `inicio` to `borda`.
TfrlDANFeRLFolha::TColunasValores
TfrlDANFeRLFolha::ColunasValores(bool desconto, int inicio, int borda,
                                 const TColunasValores &comDesconto)
{
    if (desconto)
        return comDesconto;
    TColunasValores c;
    // For 400 to 560, (160 - 12) / 3 rounds to 49. The unit divider lands at 451 with its text at
    // 453, the total divider at 504 with its text at 506, and the total is 560 - 506 - 1 = 53
    // wide. The last column takes up what the rounding leaves over.
    c.qW = int(std::lround((borda - inicio - 12) / 3.0));
    c.uDiv = inicio + c.qW + 2;
    c.uLeft = inicio + c.qW + 4;
    c.uW = c.qW;
    c.tDiv = c.uLeft + c.uW + 2;
    c.tLeft = c.uLeft + c.uW + 4;
    c.tW = borda - c.tLeft - 1;
    return c;
}

// Fills the shared cells of the current item, then hands the layout the objects it needs for its
// own. IndiceItem must point to an existing item, which holds after subItensDataRecord has
// returned true.
TfrlDANFeRLFolha::TItemImpresso TfrlDANFeRLFolha::ItemImpresso()
{
    const TNFe &n = *NotaImpressa;
    const TDetCollectionItem &item = *n.det.Items(IndiceItem);
    PreencherItemComum(item);
    return {*DANFeComponente, n, item, item.prod, item.imposto.ICMS};
}

void TfrlDANFeRLFolha::ConfigurarRelatorio(const QString &titulo, int larguraMarca,
                                           int larguraPagina)
{
    RLNFe.Title = titulo;
    RLNFe.DefaultFont = FonteRL(QStringLiteral("Arial"), 13);
    RLNFe.MarginLeft = RLNFe.MarginRight = RLNFe.MarginTop = RLNFe.MarginBottom = 7;
    RLNFe.PreviewOptions.StayOnTop = true;
    RLNFe.PrintDialog = false;
    RLNFe.Watermark.Width = larguraMarca;
    RLNFe.Watermark.Height = 234;
    // Centres the watermark across the page: a mark 600 wide on a page of 794 starts at 97.
    RLNFe.Watermark.Left = (larguraPagina - larguraMarca) / 2;
    RLNFe.Watermark.Center = true;
    RLNFe.Watermark.Scaled = true;
}

// Creates the band for the additional information that does not fit in its box. It stays hidden
// until DividirDadosAdicionais finds an overflow, fills the memo and draws the frame around it;
// that method finds these controls by the names given here.
void TfrlDANFeRLFolha::CriarContinuacao(int largura, int tagRotulo, int tagMemo)
{
    rlbContinuacaoInformacoesComplementares = RLNFe.AddBand(TRLBandType::Summary);
    TRLBand &c = *rlbContinuacaoInformacoesComplementares;
    c.AutoSize = true;
    c.Visible = false;
    Rotulo(c, QStringLiteral("rllContinuacao"), 3, 3, 600,
           QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), tagRotulo, 7);
    auto *cont = Novo<TRLMemo>(c, QStringLiteral("rlmContinuacaoDadosAdicionais"));
    cont->Left = 3;
    cont->Top = 13;
    cont->Width = largura - 6;
    cont->Tag = tagMemo;
    cont->Font = FonteRL(QStringLiteral("Times New Roman"), 12);
    // The line builders take no name, so the four sides are entered by hand. Their heights of 30
    // are provisional and change with the text.
    controles_.insert(QStringLiteral("rliContinuacaoTopo"), LinhaH(c, 0, 1, largura));
    controles_.insert(QStringLiteral("rliContinuacaoBaixo"), LinhaH(c, 0, 30, largura));
    controles_.insert(QStringLiteral("rliContinuacaoEsq"), LinhaV(c, 0, 1, 30));
    // One pixel less than the width keeps the line inside the band.
    controles_.insert(QStringLiteral("rliContinuacaoDir"), LinhaV(c, largura - 1, 1, 30));
}

TRLMemo *TfrlDANFeRLFolha::MemoLinha(TRLContainer &linha, const QString &nome, int esquerda,
                                     int topo, int largura, TRLAlignment alinhamento, int tag)
{
    auto *m = Novo<TRLMemo>(linha, nome);
    m->Left = esquerda;
    m->Top = topo;
    m->Width = largura;
    // A starting height only; AjustarAlturaItem measures the text to size the row.
    m->Height = 10;
    m->Alignment = alinhamento;
    m->Tag = tag;
    m->Font = FonteRL(QStringLiteral("Arial"), 8);
    return m;
}

void TfrlDANFeRLFolha::ValoresADireita()
{
    // Works on the two rows added last to linhas_, so it must be called right after they are
    // built, and with at least two rows present.
    for (int i = 0; i < 2; ++i)
        for (TCelula &c : linhas_[linhas_.size() - 2 + i].celulas)
            c.valor->Alignment = TRLAlignment::Right;
}

// Picks column headings that fit the widths found by ColunasValores. With widths of 49, 49 and 53,
// the quantity reads "QUANTIDADE" (49 is not below 48), the unit value splits into "VALOR" over
// "UNITÁRIO" (49 is below 62), and the total stays on one line as "VALOR TOTAL" (53 is not below
// 53).
void TfrlDANFeRLFolha::RotulosColunasValores(int quantidade, int unitario, int total, int qW,
                                             int uW, int tW, const QString &rotuloQuantidade,
                                             int topoSup, int topoInf)
{
    // `rotuloQuantidade` is a name pattern whose %1 takes the column number, so layouts can name
    // this label in their own way.
    Texto(rotuloQuantidade.arg(quantidade),
          qW < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"));
    const auto duasLinhas = [&](int c, bool duas, const QString &inf, const QString &uma) {
        auto *s = Valor(QStringLiteral("lblSup%1").arg(c));
        auto *i = Valor(QStringLiteral("lblInf%1").arg(c));
        s->Visible = duas;
        if (duas) {
            s->Caption = QStringLiteral("VALOR");
            // A negative `topoSup` leaves the upper label where the design put it.
            if (topoSup >= 0)
                s->Top = topoSup;
            i->Caption = inf;
            i->Top = topoInf;
        } else {
            // On a single line the lower label carries the whole heading and the upper one is
            // hidden.
            i->Caption = uma;
            i->Top = 18;
        }
    };
    duasLinhas(unitario, uW < 62, QStringLiteral("UNITÁRIO"), QStringLiteral("VALOR UNITÁRIO"));
    duasLinhas(total, tW < 53, QStringLiteral("TOTAL"), QStringLiteral("VALOR TOTAL"));
}
