/*
 * Provides the common ground for narrow-paper DANFE layouts: small builders that create and
 * register controls, and fillers that later write the note's data into them by name. Horizontal
 * sizes come from largura_, so one set of builders serves different paper widths. The builders
 * must run before the matching fillers: CriarChave before rlb01_ChaveBeforePrint,
 * CriarDestinatario before PreencherDestinatario. CarregarLogo also expects a logo, an emitter
 * memo and an emitter band that the builders here do not create. The fillers read NotaImpressa and
 * DANFeComponente directly, so both must be set before printing.
 */
#include "documents/nfe/danfe/frlDANFeRLEstreito.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

TfrlDANFeRLEstreito::TfrlDANFeRLEstreito(int largura) : largura_(largura)
{
    RLNFe.DefaultFont = FonteRL(QStringLiteral("Times New Roman"), 11);
    RLNFe.MarginLeft = RLNFe.MarginRight = RLNFe.MarginTop = RLNFe.MarginBottom = 2;
    // The record counter lives inside the lambda and is raised before the call, so RLNFeDataRecord
    // sees 1 for the first record. Its result is handed back as the answer to the report's request
    // for data.
    RLNFe.OnNeedData = [this, registro = 0](TRLReport &) mutable {
        return RLNFeDataRecord(++registro);
    };
    RLNFe.BeforePrint = [this](TRLReport &, bool &) { RLNFeBeforePrint(); };
    // The footer: a one-pixel line (bands print by kind, so it may come first).
    rlb05c_Lin_Itens = RLNFe.AddBand(TRLBandType::Footer);
    rlb05c_Lin_Itens->Height = 2;
    Linha(*rlb05c_Lin_Itens, 0);
}

QString TfrlDANFeRLEstreito::Texto(const QString &nome) const
{
    return TextoRL(Controle(nome));
}

void TfrlDANFeRLEstreito::Definir(const QString &nome, const QString &texto) const
{
    DefinirTextoRL(Controle(nome), texto);
}

// An empty family falls back to Times New Roman. An empty name leaves the label unregistered, so
// it can be reached only through the returned pointer.
TRLLabel *TfrlDANFeRLEstreito::Rotulo(TRLContainer &dono, const QString &nome, int esquerda,
                                      int topo, int largura, const QString &texto, int pixels,
                                      bool negrito, TRLAlignment alinhamento,
                                      const QString &familia)
{
    TRLLabel *l = RotuloRL(
        dono, esquerda, topo, largura, texto,
        FonteRL(familia.isEmpty() ? QStringLiteral("Times New Roman") : familia, pixels, negrito),
        alinhamento);
    if (!nome.isEmpty())
        controles_.insert(nome, l);
    return l;
}

// A white-on-black strip. A negative width stands for the full paper width, as in Linha.
TRLLabel *TfrlDANFeRLEstreito::Faixa(TRLContainer &dono, const QString &nome, int topo,
                                     const QString &texto, int esquerda, int largura)
{
    TRLLabel *l = Rotulo(dono, nome, esquerda, topo, largura < 0 ? largura_ : largura, texto, 16,
                         true, TRLAlignment::Center);
    // The label must be opaque, or the black background would not be painted and the white text
    // would vanish on the paper.
    l->Transparent = false;
    l->Color = Qt::black;
    l->FontColor = Qt::white;
    return l;
}

TRLMemo *TfrlDANFeRLEstreito::Memo(TRLContainer &dono, const QString &nome, int esquerda, int topo,
                                   int largura, int pixels)
{
    auto *m = dono.Add<TRLMemo>();
    m->Left = esquerda;
    m->Top = topo;
    m->Width = largura;
    m->Font = FonteRL(QStringLiteral("Times New Roman"), pixels);
    // Starts at one line of text, with the fraction cut and 1 added so that the line is not
    // clipped: 12.6 gives 13.
    m->Height = int(m->LineHeight()) + 1;
    if (!nome.isEmpty())
        controles_.insert(nome, m);
    return m;
}

TRLDraw *TfrlDANFeRLEstreito::Linha(TRLContainer &dono, int topo, int esquerda, int largura)
{
    auto *d = dono.Add<TRLDraw>();
    d->Shape = TRLDraw::TShape::HorizontalLine;
    d->Left = esquerda;
    d->Top = topo;
    d->Width = largura < 0 ? largura_ : largura;
    d->Height = 1;
    return d;
}

// The optional rule is added before anything else, so it is the band's first control.
TRLBand *TfrlDANFeRLEstreito::Banda(TRLBandType tipo, bool linhaNoTopo)
{
    TRLBand *b = RLNFe.AddBand(tipo);
    b->AutoSize = true;
    if (linhaNoTopo)
        Linha(*b, 0);
    return b;
}

// Adapts an action without arguments to the band's BeforePrint. It replaces any handler set
// earlier and leaves the event's bool argument untouched.
void TfrlDANFeRLEstreito::AoImprimir(TRLBand *banda, std::function<void()> acao)
{
    banda->BeforePrint = [acao = std::move(acao)](TRLBand &, bool &) { acao(); };
}

// Reserves room for two barcodes because the key's content is not known yet. They sit at topo + 20
// and topo + 66, each 40 high, so the lower one ends at topo + 106, just above the protocol
// caption. rlb01_ChaveBeforePrint closes the gap when one is enough.
void TfrlDANFeRLEstreito::CriarChave(TRLBand &banda, int topo)
{
    Rotulo(banda, QStringLiteral("RLlChave"), 0, topo, largura_, QString(), 13, false,
           TRLAlignment::Center);
    for (int i = 1; i <= 2; ++i) {
        auto *barras = banda.Add<TRLBarcode>();
        // Centres the fixed width of 290; on a paper width of 300 this leaves 5 on each side.
        barras->Left = (largura_ - 290) / 2;
        barras->Top = topo + 20 + (i - 1) * 46;
        barras->Width = 290;
        barras->Height = 40;
        controles_.insert(QStringLiteral("rlbCodigoBarras%1").arg(i), barras);
    }
    Rotulo(banda, QStringLiteral("RLlDescricao"), 0, topo + 110, largura_,
           QStringLiteral("Protocolo de Autorização:"), 13, false, TRLAlignment::Center);
    Rotulo(banda, QStringLiteral("RLlProtocolo"), 0, topo + 128, largura_, QString(), 13, false,
           TRLAlignment::Center);
}

void TfrlDANFeRLEstreito::CriarDestinatario(TRLBand &banda, int topo, int topoMemo)
{
    TRLMemo *msg = Memo(banda, QStringLiteral("RLlMsgTipoEmissao"), 0, topo, largura_, 13);
    msg->Alignment = TRLAlignment::Center;
    // Stays hidden until PreencherDestinatario finds a message to show.
    msg->Visible = false;
    Memo(banda, QStringLiteral("RLMemo2"), 5, topoMemo, largura_ - 10, 11)->Holder = msg;
}

QString TfrlDANFeRLEstreito::TextoNumero() const
{
    const TNFe &n = *NotaImpressa;
    const QString numero = DANFeComponente->FormatarNumeroDocumento
                               ? MascararNumeroDocumento(QString::number(n.ide.nNF))
                               : QString::number(n.ide.nNF);
    // The series is padded with zeros to three digits, so 1 prints as "001"; a longer one is not
    // cut.
    return QStringLiteral("Número: ") + numero + QStringLiteral(" - Série: ") +
           QString::number(n.ide.serie).rightJustified(3, u'0');
}

QString TfrlDANFeRLEstreito::TextoEmissao() const
{
    return QStringLiteral("Emissão: ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), NotaImpressa->ide.dhEmi);
}

// A number of "0" is left out, as are an empty complement and district. "Rua A", "0", no
// complement, "Centro", "Recife" and "PE" give "Rua A, Centro, Recife/ PE".
QString TfrlDANFeRLEstreito::LinhaEndereco(const QString &xLgr, const QString &nro,
                                           const QString &xCpl, const QString &xBairro,
                                           const QString &xMun, const QString &UF)
{
    QString linha = xLgr;
    if (nro != QLatin1String("0"))
        linha += QStringLiteral(", ") + nro;
    if (!xCpl.isEmpty())
        linha += QStringLiteral(", ") + xCpl;
    if (!xBairro.isEmpty())
        linha += QStringLiteral(", ") + xBairro;
    return linha + QStringLiteral(", ") + xMun + QStringLiteral("/ ") + UF;
}

// Uses the same number masking as TextoNumero, so the report title and the printed number agree.
void TfrlDANFeRLEstreito::PrepararTituloMargens()
{
    const TNFe &n = *NotaImpressa;
    RLNFe.Title =
        QStringLiteral("NF-e: ") + (DANFeComponente->FormatarNumeroDocumento
                                        ? MascararNumeroDocumento(QString::number(n.ide.nNF))
                                        : QString::number(n.ide.nNF));
    TDFeReportFortes::AplicarMargens(RLNFe, *DANFeComponente);
}

void TfrlDANFeRLEstreito::CarregarLogo()
{
    auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
    auto *memo = ControleDe<TRLMemo>(QStringLiteral("RLMemo1"));
    memo->Visible = false;
    if (!TDFeReportFortes::CarregarImagemLogo(*logo, DANFeComponente->Logo)) {
        logo->Visible = false;
        // Without a logo the band gets a fixed height of 80, with AutoSize off so that the height
        // holds, and the memo moves up to the place the logo would have taken.
        RLb02_Emitente->AutoSize = false;
        RLb02_Emitente->Height = 80;
        memo->Top = logo->Top;
    }
    memo->Visible = true;
    PreencherMemoEmitente();
}

void TfrlDANFeRLEstreito::PreencherMemoEmitente()
{
    const TNFe &n = *NotaImpressa;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TenderEmit &e = n.emit.enderEmit;
    // Three lines in one memo: the name the component selects from legal and trade name, the
    // address, and the tax identifiers.
    Definir(QStringLiteral("RLMemo1"),
            d.ObterNomeEmitenteImpresso(n.emit.xNome, n.emit.xFant) + u'\n' +
                LinhaEndereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF) +
                QStringLiteral("\nCNPJ: ") + FormatarCNPJCPFRL(n.emit.CNPJCPF) +
                QStringLiteral(" IE: ") + n.emit.IE);
}

void TfrlDANFeRLEstreito::PreencherDestinatario()
{
    const TNFe &n = *NotaImpressa;
    const TEnderDest &e = n.dest.enderDest;
    Definir(QStringLiteral("RLMemo2"),
            n.dest.xNome + u'\n' + LinhaEndereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF) +
                QStringLiteral("\nCPF/CNPJ: ") + FormatarCNPJCPFRL(n.dest.CNPJCPF) +
                QStringLiteral(" IE: ") + n.dest.IE);

    // Each step that applies overwrites the message: the last one wins.
    TRLControl *msg = Controle(QStringLiteral("RLlMsgTipoEmissao"));
    msg->Visible = false;
    const auto mostrar = [msg](const QString &texto) {
        DefinirTextoRL(msg, texto);
        msg->Visible = true;
    };
    if (n.ide.tpAmb == TFisTipoAmbiente::taHomologacao)
        mostrar(QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL"));
    const int cStat = n.procNFe.cStat;
    // A status of 0 skips the whole block, so the Cancelada flag has no effect without a reply.
    // With 100 only that flag can bring up a message; 110 shows the denial even when the flag is
    // set; a code outside the five listed prints the reply's own reason.
    if (cStat > 0) {
        if (DANFeComponente->Cancelada || cStat == 101 || cStat == 151 || cStat == 155)
            mostrar(QStringLiteral("NF-e CANCELADA"));
        if (cStat == 110)
            mostrar(QStringLiteral("NF-e DENEGADA"));
        if (cStat != 100 && cStat != 101 && cStat != 110 && cStat != 151 && cStat != 155)
            mostrar(n.procNFe.xMotivo);
    }
    // Comes last, so a contingency emission replaces even the homologation or cancellation
    // message.
    if (n.ide.tpEmis == TFisTipoEmissao::teContingencia || n.ide.tpEmis == TFisTipoEmissao::teFSDA)
        mostrar(QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas "
                               "tecnicos"));
}

void TfrlDANFeRLEstreito::rlb01_ChaveBeforePrint()
{
    const TNFe &n = *NotaImpressa;
    TFisNFeDANFeRL &d = *DANFeComponente;
    // The note's Id may carry the "NFe" prefix; only what follows it is the key.
    const QString chave =
        n.infNFe.Id.startsWith(QLatin1String("NFe")) ? n.infNFe.Id.mid(3) : n.infNFe.Id;
    auto *barras1 = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarras1"));
    auto *barras2 = ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarras2"));
    // A key of digits alone goes whole into the first barcode. Any other key, including an empty
    // one, is split into characters 0 to 21 and 22 to 43 over the two barcodes.
    const bool digitos = !chave.isEmpty() && SoDigitosRL(chave) == chave;
    if (digitos) {
        barras1->Value = chave;
        barras2->Visible = false;
    } else {
        barras1->Value = chave.left(22);
        barras2->Value = chave.mid(22, 22);
        barras2->Visible = true;
    }
    // The protocol lines follow the lowest visible barcode. With CriarChave's positions the
    // caption lands at topo + 64 for one barcode and topo + 110 for two.
    const TRLBarcode *inferior = barras2->Visible ? barras2 : barras1;
    auto *descricao = ControleDe<TRLLabel>(QStringLiteral("RLlDescricao"));
    auto *protocolo = ControleDe<TRLLabel>(QStringLiteral("RLlProtocolo"));
    descricao->Top = inferior->Top + inferior->Height + 4;
    protocolo->Top = descricao->Top + descricao->Height + 2;
    Definir(QStringLiteral("RLlChave"), AgruparChaveEmBlocos(chave));

    // Only normal and SCAN emissions choose the caption by status. Other emissions, and statuses
    // not listed, keep the caption the label already has.
    if (n.ide.tpEmis == TFisTipoEmissao::teNormal || n.ide.tpEmis == TFisTipoEmissao::teSCAN) {
        switch (n.procNFe.cStat) {
        case 100:
            descricao->Caption = QStringLiteral("Protocolo de Autorização");
            break;
        case 101:
        case 151:
        case 155:
            descricao->Caption = QStringLiteral("Protocolo de Homologação de Cancelamento");
            break;
        case 110:
            descricao->Caption = QStringLiteral("Protocolo de Denegação de Uso");
            break;
        default:
            break;
        }
    }
    const QDateTime &recebido = n.procNFe.dhRecbto;
    // A protocol set on the component takes precedence over the note's own. Otherwise the number
    // is followed by the receipt time, which is left out when the date is invalid or is the zero
    // date.
    protocolo->Caption =
        !d.Protocolo.isEmpty()
            ? d.Protocolo
            : n.procNFe.nProt + u' ' +
                  (recebido.isValid() && recebido.date() != DataZero()
                       ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), recebido)
                       : QString());
}
