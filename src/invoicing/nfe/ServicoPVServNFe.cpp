/*
 * Issues the NF-e of one service note, the one in CodigoServico, for the session's company. One
 * SQL statement yields a row per item, a loader turns the rows into a note in the component's
 * list, and that note is generated, signed, validated, saved, sent and, once authorised, recorded,
 * printed and made effective. The steps share the component's list and the note's `nfeserv` row,
 * where the access key is stored with its "NFe" prefix. The order matters: the key must be in that
 * row before a protocol can be matched to it, and printing empties the list. Failures mostly leave
 * as exceptions, while progress goes to OnMensagem.
 */
#include "invoicing/nfe/ServicoPVServNFe.h"
#include "invoicing/nfe/DMConfig.h"
#include "invoicing/nfe/DMFisNFE.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/PartesNFe.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "invoicing/service_notes/ServicoPVServ.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

// The status codes handled as a denial. Enviar leaves such a note out of the authorised ones even
// if it has a protocol number, and ConsultarSituacao writes it to the denial columns instead of
// the protocol columns.
bool DenegadaServico(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302;
}

QString AmbienteProtocoloServico(TFisTipoAmbiente a)
{
    return a == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

// A lone "." or "0" counts as no observation, as does blank text. Only the whole trimmed text is
// compared, so "0 km" is still printed.
bool ObservacaoServicoInformada(const QString &v)
{
    const QString t = v.trimmed();
    return !t.isEmpty() && t != u"." && t != u"0";
}

// Used for a status column kept as text: a blank or non-numeric value reads as 0 and raises
// nothing.
int InteiroServico(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A folder made when missing; raises the text of the invoices' NF-e when it cannot be.
void CriaPastaServico(const QString &pasta)
{
    if (!QDir().mkpath(pasta) || !QFileInfo(pasta).isDir())
        throw Exception(QStringLiteral("O diretório '") + pasta +
                        QStringLiteral("'  não pôde ser criado."));
}

// One pass over the service statement's rows: a note per service note (cNF), an item per row.
class TCarregamentoNotaServico
{
public:
    // The tax regime is read once per load, since every note of the pass belongs to the session's
    // company. Only "SN" counts as the simplified regime; any other value, or a company without a
    // regime row, gives `simples_` false and so crt3 in the header.
    TCarregamentoNotaServico(TFisNFe &nfe, TFisTipoAmbiente ambiente)
        : nfe_(nfe), ambiente_(ambiente)
    {
        simples_ = RetornaValorSQL(QStringLiteral("select regtribtipo from regtrib join emp on "
                                                  "empregtribcod = regtribcod and empparcod =:0"),
                                   Sessao.CodigoEmpresa)
                       .AsString()
                       .trimmed() == u"SN";
    }

    // Notes are told apart by a change of cNF, so the rows of one note must arrive together. The
    // finished note is completed before the next header, because Cabecalho resets the sums and
    // replaces `nota_`. Rows with cNF 7, 7, 8 give a header and two items, then the completion of
    // 7, then a header and one item for 8.
    void Linha(TQuery &q)
    {
        const int cNF = Int(q, "cNF");
        if (!nota_ || cNF != cNFAtual_) {
            if (nota_)
                Completar();
            Cabecalho(q);
            cNFAtual_ = cNF;
        }
        Item(q);
    }

    // The last note has no following row to trigger its completion, so this must be called after
    // the loop. Without it that note would have items but no totals, freight or payment. With no
    // rows, or called twice, it does nothing.
    void Fim()
    {
        if (nota_)
            Completar();
    }

private:
    static QString Txt(TQuery &q, const char *c)
    {
        return q.FieldByName(QString::fromLatin1(c)).AsString();
    }
    static double Num(TQuery &q, const char *c)
    {
        return q.FieldByName(QString::fromLatin1(c)).AsFloat();
    }
    static int Int(TQuery &q, const char *c)
    {
        return q.FieldByName(QString::fromLatin1(c)).AsInteger();
    }
    static QString SemAcento(const QString &t) { return RemoveAcentos(t, false, false); }

    // Fills what belongs to the note as a whole, from its first row. The sums and the item counter
    // are cleared here, so one note's values cannot leak into the next. The identification comes
    // first, because the billing block below takes its number from `ide`.
    void Cabecalho(TQuery &q)
    {
        somas_ = {};
        itens_ = 0;
        nota_ = nfe_.NotasFiscais().Add();
        TNFe &n = nota_->NFe();

        TIde &ide = n.ide;
        ide.cUF = Int(q, "emi_cUF");
        // The two state codes are compared as text: equal means an operation inside the state,
        // different means one between states.
        ide.idDest = Txt(q, "emi_cUF") == Txt(q, "dest_cUF") ? TidDest::idDest1 : TidDest::idDest2;
        ide.natOp = SemAcento(Txt(q, "natOp"));
        ide.indPag = StrToIndicadorPagamento(QString::number(Int(q, "indPag")));
        ide.nNF = Int(q, "nNF");
        ide.cNF = ide.nNF;
        bool ok = false;
        const QString serie = Txt(q, "serie").trimmed();
        // An empty or non-numeric series stops the load, because a default number would identify a
        // different document.
        ide.serie = serie.toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("Série inválida para NF-e: ") + serie);
        ide.mod = 55;
        // hSaiEnt is the column that keeps the time of day; dEmi and dSaiEnt of the same statement
        // are cast to a date. Issue and departure therefore carry the same moment.
        ide.dhEmi = q.FieldByName(QStringLiteral("hSaiEnt")).AsDateTime();
        ide.dhSaiEnt = ide.dhEmi;
        ide.tpNF = Int(q, "tpNF") == 0 ? TtpNF::tpNFEntrada : TtpNF::tpNFSaida;
        ide.cMunFG = Int(q, "emi_cMun");
        ide.finNFe = TfinNFe::finNFe1;
        ide.tpImp = TFisTipoImpressao::tiRetrato;
        ide.tpEmis = TFisTipoEmissao::teNormal;
        ide.tpAmb = ambiente_;
        ide.procEmi = TFisProcessoEmissao::procEmi0;
        ide.indFinal = TindFinal::indFinal0;
        ide.indPres = TindPres::indPres9;
        // A program version already present in the new note is kept.
        if (ide.verProc.isEmpty())
            ide.verProc = QStringLiteral("Orvalek");

        const TColunaNFe coluna = [&q](const char *c) { return Txt(q, c); };
        TEmit &emit = n.emit;
        PreencheEmitenteNFe(emit, coluna);
        // In the Federal District the municipal registration is the state one.
        if (emit.enderEmit.UF == u"DF")
            emit.IM = emit.IE;
        emit.CRT = simples_ ? TCRT::crt1 : TCRT::crt3;

        TDest &dest = n.dest;
        const QString ie = Txt(q, "dest_IE").trimmed();
        dest.indIEDest =
            ie.toUpper() == u"ISENTO" ? TindIEDest::indIEDest2 : TindIEDest::indIEDest1;
        dest.CNPJCPF = ExtraiDigitos(Txt(q, "dest_CNPJ"));
        dest.xNome = SemAcento(Txt(q, "dest_xNome"));
        // "ISENTO" holds no digits, so an exempt recipient gets an empty registration beside
        // indIEDest2.
        dest.IE = ExtraiDigitos(ie);
        PreencheEnderecoDestinatarioNFe(dest.enderDest, coluna);
        dest.email = Txt(q, "dest_email").trimmed();
        // Kept for Item, which may need the recipient's state for the `comb` group.
        ufDestino_ = dest.enderDest.UF;

        // The instalments of the note's title.
        const auto parcelas = AbreConsultaSQL(
            TDMNFe::TextoSQLParcelasPor(QStringLiteral("cprservcod")),
            VarArrayOf({QStringLiteral("{%1}").arg(Int(q, "cNF")), Sessao.CodigoEmpresa}));
        // The invoice total of the billing block is the sum of the instalments, not the note's own
        // value: 100.00, 100.00 and 50.00 give 250.00 as both original and net value. A note
        // without instalments gets no `fat` data.
        double total = 0;
        for (; !parcelas->Eof(); parcelas->Next()) {
            TDupCollectionItem *dup = n.cobr.dup.New();
            dup->nDup = parcelas->FieldByName(QStringLiteral("numero")).AsString();
            dup->dVenc = parcelas->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime();
            const double valor = parcelas->FieldByName(QStringLiteral("cprpgv")).AsFloat();
            dup->vDup = Currency(valor);
            total += valor;
        }
        if (n.cobr.dup.Count() > 0) {
            n.cobr.fat.nFat = QString::number(ide.nNF);
            n.cobr.fat.vOrig = Currency(total);
            n.cobr.fat.vLiq = Currency(total);
        }
        // Two conditions make a note one with receivables: its operation is flagged 'S' in opnfcpr
        // and at least one instalment was found. A flagged note whose title has no instalments is
        // treated as having no payment. Completar chooses the payment entry by this.
        comReceber_ = Txt(q, "opnfcpr") == u"S" && n.cobr.dup.Count() > 0;
        tipoCobranca_ = Txt(q, "serv_tctipo").trimmed().toUpper();
        descricaoCobranca_ = Txt(q, "serv_tcdes").trimmed();
    }

    // Each row does two things: it adds to the note's sums or refreshes the note-level values kept
    // for Completar, and it appends one item. It relies on Cabecalho having set `nota_` and
    // `ufDestino_`.
    void Item(TQuery &q)
    {
        TNFe &n = nota_->NFe();
        somas_.vProd += Num(q, "vProd");
        somas_.vPIS += Num(q, "pis_vPIS");
        somas_.vCOFINS += Num(q, "cofins_vCOFINS");
        somas_.vBC += Num(q, "issqn_vBC");
        somas_.vISS += Num(q, "issqn_vISSQN");
        // The note's value is repeated on every row, so it is assigned and not added: two items of
        // a 150.00 note must leave 150.00 here, not 300.00. The freight, carrier, competence and
        // observation fields below are repeated in the same way.
        vNF_ = Num(q, "vNF");
        modFrete_ = Txt(q, "modFrete");
        transpCNPJ_ = Txt(q, "transp_CNPJ");
        transp_ = {Txt(q, "transp_xNome"), Txt(q, "transp_IE"), Txt(q, "transp_xEnder"),
                   Txt(q, "transp_xMun"),  Txt(q, "transp_UF"), Txt(q, "vei_placa"),
                   Txt(q, "vei_UF")};
        competencia_ = q.FieldByName(QStringLiteral("issqn_dtCompet")).AsDateTime();
        obs_ = Txt(q, "obs");

        TDetCollectionItem *det = n.det.New();
        TProd &p = det->prod;
        // Numbering starts at 1 in each note and follows the row order of the statement, which is
        // by product code.
        p.nItem = ++itens_;
        p.cProd = Txt(q, "cProd_cod");
        p.cEAN = QStringLiteral("SEM GTIN");
        p.cEANTrib = p.cEAN;
        p.xProd = SemAcento(Txt(q, "xProd")).trimmed();
        det->infAdProd = SemAcento(Txt(q, "infAdProd")).trimmed();
        p.NCM = SemAcento(Txt(q, "servncm"));
        p.CFOP = Txt(q, "CFOP");
        p.qCom = Currency(Num(q, "qCom"));
        p.qTrib = p.qCom;
        // The unit price stays a double, unlike the amounts around it; the statement has already
        // rounded it to four decimals.
        p.vUnCom = Num(q, "vUnCom");
        p.vUnTrib = p.vUnCom;
        p.uCom = QStringLiteral("UN");
        p.uTrib = p.uCom;
        p.vProd = Currency(Num(q, "vProd"));
        p.indTot = TindTot::indTot1;
        // Only items with this CFOP carry the `comb` group. The description reuses the item's
        // accent-free text, cut to 95 characters, so it must come after xProd is set.
        if (p.CFOP == u"6661") {
            p.comb.cProdANP = 650101001;
            // The 4.00 layout requires the description under the ANP code.
            p.comb.descANP = p.xProd.left(95);
            p.comb.UFCons = ufDestino_;
        }

        TImposto &imp = det->imposto;
        TISSQN &iss = imp.ISSQN;
        iss.vBC = Currency(Num(q, "issqn_vBC"));
        iss.vAliq = Currency(Num(q, "issqn_vAliq"));
        iss.vISSQN = Currency(Num(q, "issqn_vISSQN"));
        iss.cMunFG = Int(q, "issqn_cMunFG");
        iss.cListServ = Txt(q, "issqn_cListServ");
        bool ok = false;
        const TcSitTribISSQN sit =
            ConverteStrParaSituacaoTributariaISSQN(ok, Txt(q, "issqn_cSitTrib"));
        // A code the conversion does not know leaves the situation at the value the new item
        // started with, and the load goes on. PIS and COFINS are stricter, as an unknown situation
        // there raises.
        if (ok)
            iss.cSitTrib = sit;
        iss.cPais = Int(q, "issqn_cPais");
        iss.cMun = Int(q, "issqn_cMun");
        iss.cServico = Txt(q, "issqn_cServico");

        // Both contributions name the same group column, because the statement derives one group
        // from the single situation code of the item. The last function throws, so an unknown code
        // abandons the whole load with its text as the message, before any file is written or
        // anything is sent.
        PreenchePISCOFINSNFe(
            imp.PIS, imp.COFINS, [&q](const char *c) { return Txt(q, c); },
            [&q](const char *c) { return Num(q, c); }, "pis_cofins_Grupo", "pis_cofins_Grupo",
            [](const QString &texto) { throw Exception(texto); });
    }

    // Writes what is known only after the last item: the totals, then transport, payment and
    // observation. It reads nothing from the query, whose current row may already be that of the
    // next note, and works from the fields Item has gathered.
    void Completar()
    {
        TNFe &n = nota_->NFe();
        n.total.ICMSTot.vNF = Currency(vNF_);
        TISSQNtot &iss = n.total.ISSQNtot;
        // The service totals are sums of item values already rounded to cents, so they match the
        // items printed: two items of 100.00 and 50.00 give vServ 150.00. They are added as
        // doubles and converted to Currency once, at the end.
        iss.vServ = Currency(somas_.vProd);
        iss.vBC = Currency(somas_.vBC);
        iss.vISS = Currency(somas_.vISS);
        iss.vPIS = Currency(somas_.vPIS);
        iss.vCOFINS = Currency(somas_.vCOFINS);
        iss.dCompet = competencia_;

        bool ok = false;
        // The statement supplies '0' for a blank freight type, and a code the conversion refuses
        // also ends as modFrete0, so a mode is written in either case.
        const TmodFrete modFrete = ConverteStrParaModalidadeFrete(ok, modFrete_);
        n.transp.modFrete = ok ? modFrete : TmodFrete::modFrete0;
        // The statement puts '0' in place of a missing carrier number, so the length test tells a
        // real one apart: a CPF has 11 digits and a CNPJ 14, while '0' has one. Without a number
        // the carrier's name and address are left out too.
        if (transpCNPJ_.trimmed().size() > 10) {
            TTransporta &tr = n.transp.transporta;
            tr.CNPJCPF = ExtraiDigitos(SemAcento(transpCNPJ_));
            tr.xNome = SemAcento(transp_.xNome);
            tr.IE = ExtraiDigitos(SemAcento(transp_.IE));
            tr.xEnder = SemAcento(transp_.xEnder);
            tr.xMun = SemAcento(transp_.xMun);
            tr.UF = SemAcento(transp_.UF);
        }
        // The vehicle depends on its plate alone, so it can be present on a note that names no
        // carrier.
        if (!SemAcento(transp_.placa).trimmed().isEmpty()) {
            n.transp.veicTransp.placa = SemAcento(transp_.placa);
            n.transp.veicTransp.UF = SemAcento(transp_.ufPlaca);
        }

        // One payment entry, as the invoices': by the note's collection type when it has
        // receivables, else none.
        TpagCollectionItem *pag = n.pag.New();
        if (comReceber_) {
            const QString codigo = CodigoFormaPagamentoNFe(tipoCobranca_);
            pag->tPag = ConverteStrParaFormaPagamento(ok, codigo);
            // Code "99" covers every kind missing from the payment table, so the entry also needs
            // a description. The collection type's own name serves, and "OUTROS" stands in when
            // that is blank.
            if (codigo == u"99")
                pag->xPag =
                    descricaoCobranca_.isEmpty() ? QStringLiteral("OUTROS") : descricaoCobranca_;
            // The payment is the value of the note, not the sum of its instalments.
            pag->vPag = Currency(vNF_);
        } else {
            // Code "90" is the layout's "no payment", which goes with a value of zero; the entry
            // itself is still written.
            pag->tPag = ConverteStrParaFormaPagamento(ok, QStringLiteral("90"));
            pag->vPag = Currency(0);
        }

        // The observation in lines of at most 55 characters, the first nine, one after the
        // other.
        if (ObservacaoServicoInformada(obs_)) {
            // Nine lines of 55 characters put the limit at 495; text beyond the ninth line is
            // dropped.
            const QStringList linhas = QuebraTextoLinhas(obs_, 55, true, false);
            for (int i = 0; i < linhas.size() && i < 9; ++i)
                n.infAdic.infCpl += linhas.at(i).trimmed();
        }
        // Marks the note as closed, so that Fim does not complete it a second time and append
        // another payment entry. The note itself stays in the component's list.
        nota_ = nullptr;
    }

    // The zero initialisers matter: Cabecalho resets the sums by assigning an empty value of this
    // type.
    struct TSomas
    {
        double vProd = 0, vPIS = 0, vCOFINS = 0, vBC = 0, vISS = 0;
    };
    struct TTransportador
    {
        QString xNome, IE, xEnder, xMun, UF, placa, ufPlaca;
    };

    TFisNFe &nfe_;
    TFisTipoAmbiente ambiente_;
    bool simples_ = false;
    // Points to the note being filled, which was added to the component's list; null before the
    // first row and after a completion.
    NotaFiscal *nota_ = nullptr;
    int cNFAtual_ = 0;
    int itens_ = 0;
    TSomas somas_;
    // From here to `obs_` the fields hold the note-level values of the latest row read. They let
    // Completar run after the query has moved on to another note or to its end.
    double vNF_ = 0;
    QString modFrete_;
    QString transpCNPJ_;
    TTransportador transp_;
    QDateTime competencia_;
    QString obs_;
    QString ufDestino_;
    // This and the two fields after it are set by Cabecalho and read by Completar for the payment
    // entry.
    bool comReceber_ = false;
    QString tipoCobranca_;
    QString descricaoCobranca_;
};

} // namespace

// `fis_` is built from `*config_`, so `config_` has to be declared before it in the class: members
// are initialised in declaration order, whatever the order written here.
TServicoPVServNFe::TServicoPVServNFe()
    : config_(std::make_unique<TDMConfig>()), fis_(std::make_unique<TDMFisNFE>(*config_))
{
}

TServicoPVServNFe::~TServicoPVServNFe()
{
    // Released in the reverse order of construction, so the configuration still exists while the
    // module built from it is destroyed.
    fis_.reset();
    config_.reset();
}

void TServicoPVServNFe::ConfigurarComponente()
{
    fis_->Configurar();
}

// With no handler set, messages are dropped and the work goes on. This class sends type 0 for
// progress, 1 for a failed reply to a batch and 3 when the XML is ready.
void TServicoPVServNFe::Informar(const QString &mensagem, int tipo) const
{
    if (OnMensagem)
        OnMensagem(mensagem, tipo);
}

// The work is done by a separate object for the same service note. It gets this object's message
// handler, so its messages reach the same listener. Enviar calls this only after an authorised
// note has been recorded and printed.
void TServicoPVServNFe::Efetivar()
{
    TServicoPVServEfetivar efetivar(CodigoServico);
    efetivar.OnMensagem = OnMensagem;
    efetivar.Executar();
}

// One row per item, with the note's own columns repeated on each. The inner joins decide what can
// be issued: a note whose operation is not in status 'C' or 'GC', or is of type 'AJ', gives no
// rows, and neither does one without items. Plan, carrier, vehicle and collection type are left
// joins, so their absence leaves the note in. Marker :0 is the service note and :1 the company.
QString TServicoPVServNFe::TextoSQLServico()
{
    // PIS and COFINS: the rate group covers the situations of the rate (01, 02) and the other
    // situations a service carries with its base and rate (50, 73, 98, 99).
    const QString aliq = QStringLiteral("('01','02','50','73','98','99')");
    QStringList s;
    // Each arg(aliq) applies only to the literal just before it, since the member call binds
    // tighter than the stream operator, and it replaces every %1 in that literal. A %1 added to
    // another literal needs its own arg. The unit price divides by nullif(quantity, 0), so a zero
    // quantity gives null instead of a database error; 100.00 over 3 gives 33.3333. The lateral
    // join names the situation code `cpc` once, with null turned into '', for all the tax columns.
    // For indPag, a sale type with an average term above 0 gives 1 and without one 0; other types
    // give 2.
    s << QStringLiteral("select serv.servcod as cNF,")
      << QStringLiteral(" round(coalesce(serv.servvltotal,0),2) as vNF,")
      << QStringLiteral(" opnf.opnfdes as natOp, opnf.opnfcpr, opnf.opnfcod,")
      << QStringLiteral(" case when coalesce(opnf.opnftopnfcod,'') not in ('VE','VV','VI') then 2"
                        " when coalesce(plpg.plpgpzmedio,0) > 0 then 1 else 0 end as indPag,")
      << QStringLiteral(" serv.servnfserie as serie, serv.servnfnum as nNF,")
      << QStringLiteral(" cast(serv.servcadhorario as date) as dEmi,"
                        " cast(serv.servcadhorario as date) as dSaiEnt,"
                        " serv.servcadhorario as hSaiEnt,")
      << QStringLiteral(" case when opnf.opnfnat = 'E' then 0 else 1 end as tpNF,")
      << TDMNFe::TextoSQLColunasPartes()
      << QStringLiteral(" coalesce(nullif(trim(serv.servtipofrete),''),'0') as modFrete,")
      << QStringLiteral(" coalesce(nullif(transp_par.parcnpjcpf,''),'0') as transp_CNPJ,"
                        " coalesce(transp_par.parierg,'') as transp_IE,"
                        " coalesce(nullif(transp_par.pardes,''),'.') as transp_xNome,"
                        " coalesce(nullif(transp_par.parrua,''),'.') as transp_xEnder,"
                        " coalesce(nullif(transp_mun.mundes,''),'.') as transp_xMun,"
                        " coalesce(nullif(transp_uf.ufsigla,''),'.') as transp_UF,")
      << QStringLiteral(" vei.veiplaca as vei_placa, vei.veiufplaca as vei_UF,")
      << QStringLiteral(" tc.tctipo as serv_tctipo, tc.tcdes as serv_tcdes,")
      << QStringLiteral(" servi.serviproservcod as cProd_cod, proserv.proservdes as xProd,"
                        " servi.serviobs as infAdProd, proserv.proservncm as servncm,"
                        " servi.servicfopcod as CFOP,")
      << QStringLiteral(" round(cast(coalesce(servi.serviqtde,0) as numeric),4) as qCom,")
      << QStringLiteral(" round(cast(coalesce(servi.servivltotal,0) / nullif(servi.serviqtde,0)"
                        " as numeric),4) as vUnCom,")
      << QStringLiteral(" round(cast(coalesce(servi.servivltotal,0) as numeric),2) as vProd,")
      << QStringLiteral(" round(cast(coalesce(servi.servibasecalc,0) as numeric),2) as "
                        "issqn_vBC,"
                        " round(cast(coalesce(servi.servialiqissqn,0) as numeric),2) as "
                        "issqn_vAliq,"
                        " round(cast(coalesce(servi.servivlissqn,0) as numeric),2) as "
                        "issqn_vISSQN,")
      << QStringLiteral(" emi_mun.muncod as issqn_cMunFG, emi_mun.muncod as issqn_cMun,"
                        " '01.01' as issqn_cListServ, 'N' as issqn_cSitTrib,"
                        " 1058 as issqn_cPais, cast(servi.serviproservcod as text) as "
                        "issqn_cServico,"
                        " cast(serv.servcadhorario as date) as issqn_dtCompet,")
      << QStringLiteral(" case when x.cpc in %1 then 'Aliq' when x.cpc = '03' then 'Qtde'"
                        " when x.cpc in ('04','05','06','07','08','09') then 'NT' else '' end"
                        " as pis_cofins_Grupo,")
             .arg(aliq)
      << QStringLiteral(" x.cpc as pis_CST, x.cpc as cofins_CST,")
      << QStringLiteral(" round(cast(case when x.cpc in %1 then coalesce(servi.servivltotal,0)"
                        " else 0 end as numeric),2) as pis_vBC,"
                        " round(cast(case when x.cpc in %1 then coalesce(servi.servialiqpis,0)"
                        " else 0 end as numeric),2) as pis_pPIS,"
                        " round(cast(case when x.cpc = '03' then coalesce(servi.serviqtde,0)"
                        " else 0 end as numeric),4) as pis_qBCProd,"
                        " round(cast(case when x.cpc = '03' then"
                        " coalesce(servi.servivlpautapis,0) else 0 end as numeric),4) as "
                        "pis_vAliqProd,"
                        " round(cast(coalesce(servi.servivlpis,0) as numeric),2) as pis_vPIS,")
             .arg(aliq)
      << QStringLiteral(" round(cast(case when x.cpc in %1 then coalesce(servi.servivltotal,0)"
                        " else 0 end as numeric),2) as cofins_vBC,"
                        " round(cast(case when x.cpc in %1 then"
                        " coalesce(servi.servialiqcofins,0) else 0 end as numeric),2) as "
                        "cofins_pCOFINS,"
                        " round(cast(case when x.cpc = '03' then coalesce(servi.serviqtde,0)"
                        " else 0 end as numeric),4) as cofins_qBCProd,"
                        " round(cast(case when x.cpc = '03' then"
                        " coalesce(servi.servivlpautacofins,0) else 0 end as numeric),4) as "
                        "cofins_vAliqProd,"
                        " round(cast(coalesce(servi.servivlcofins,0) as numeric),2) as "
                        "cofins_vCOFINS,")
             .arg(aliq)
      << QStringLiteral(" serv.servobs as obs") << QStringLiteral("from serv")
      << QStringLiteral("join opnf on opnf.opnfcod = serv.servopnfcod and opnf.opnfsta in "
                        "('C','GC') and coalesce(opnf.opnftopnfcod,'') <> 'AJ'")
      << QStringLiteral("join servi on servi.serviservcod = serv.servcod")
      << QStringLiteral("join proserv on proserv.proservcod = servi.serviproservcod")
      << QStringLiteral("left join plpg on plpg.plpgcod = serv.servplpgcod")
      << TDMNFe::TextoSQLJuncoesPartes(QStringLiteral("serv.servempparcod"),
                                       QStringLiteral("serv.servcliparcod"))
      << QStringLiteral("left join tc on tc.tccod = serv.servtccod")
      << QStringLiteral("left join par transp_par on transp_par.parcod = serv.servtranspcod")
      << QStringLiteral("left join mun transp_mun on transp_mun.muncod = transp_par.parmuncod")
      << QStringLiteral("left join uf transp_uf on transp_uf.ufsigla = transp_mun.munufsigla")
      << QStringLiteral("left join vei on vei.veicod = serv.servveicod")
      << QStringLiteral("cross join lateral (select coalesce(servi.servicstpiscofinscod,'') as "
                        "cpc) x")
      << QStringLiteral("where serv.servcod = :0 and serv.servempparcod = :1")
      << QStringLiteral("order by serv.servnfnum, cProd_cod");
    return s.join(QLatin1Char('\n'));
}

// Replaces the contents of the component's list with the note of CodigoServico. The certificate's
// serial number is set here as well, from the configuration row, so it is in place before GerarXML
// signs.
void TServicoPVServNFe::CarregarNota()
{
    TFisNFe &nfe = *fis_->FisNFe1;
    nfe.NotasFiscais().Clear();
    nfe.Configuracoes().Certificados().SetNumeroSerie(
        config_->QConf->FieldByName(QStringLiteral("conf_cert_num_serie")).AsString());
    TQuery q(TControleTransacao::Banco());
    q.SQL().SetText(TextoSQLServico());
    q.Params().SetValues(VarArrayOf({CodigoServico, Sessao.CodigoEmpresa}));
    q.Open();
    // Covers more than a wrong code: a note of another company, or one the statement's joins leave
    // out, also ends here. Stopping now keeps an empty list from going through signing and
    // sending.
    if (q.Eof())
        throw Exception(QStringLiteral("Nenhuma nota de serviço encontrada para gerar a NF-e: ") +
                        QString::number(CodigoServico));
    // The environment comes from the component's web service settings, so the note is marked for
    // the same environment it will be sent to.
    TCarregamentoNotaServico carga(nfe, nfe.Configuracoes().WebServices().Ambiente());
    for (; !q.Eof(); q.Next())
        carga.Linha(q);
    carga.Fim();
}

// Builds the note afresh from the database on each call, so changes made since an earlier attempt
// are included. SalvarXML comes after the validation: a note that raises there leaves neither a
// file in the monthly folder nor a new key in `nfeserv`.
void TServicoPVServNFe::GerarXML()
{
    TNotasFiscais &lista = fis_->FisNFe1->NotasFiscais();
    lista.Clear();
    CarregarNota();
    // Signed before it is validated: the official schema requires the signature.
    Informar(QStringLiteral("Gerando..."), 0);
    lista.GerarNFe();
    Informar(QStringLiteral("Assinando..."), 0);
    lista.Assinar();
    Informar(QStringLiteral("Validando..."), 0);
    lista.Validar();
    SalvarXML();
    Informar(QStringLiteral("Arquivo Gerado"), 3);
}

// Writes each note's XML to a folder by company, year and month, then stores its access key in
// `nfeserv`, creating the row or updating the existing one. The file comes first, so a key is not
// recorded for a document that could not be written. The stored key keeps its "NFe" prefix, which
// the later updates by nfeservchave depend on.
void TServicoPVServNFe::SalvarXML()
{
    TQuery &conf = *config_->QConf;
    const auto coluna = [&conf](const char *nome) {
        return conf.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    const QString base = coluna("confdirinst");
    const QString pastaXML = coluna("conf_dir_arq_xml");
    const bool gravaBanco = coluna("conf_grava_xml_bd") == u"S";
    // The installation folder must be there (files never go to the root of the disk).
    if (base.trimmed().isEmpty() || !QFileInfo(base).isDir())
        throw Exception(QStringLiteral("O diretório ") + base +
                        QStringLiteral(" não está acessível."));
    TNotasFiscais &lista = fis_->FisNFe1->NotasFiscais();
    for (int i = 0; i < lista.Count(); ++i) {
        NotaFiscal &nota = *lista.Items(i);
        const TNFe &nfe = nota.NFe();
        const QString id = nfe.infNFe.Id;
        const QDate emissao = nfe.ide.dhEmi.date();
        // The folder follows the issue date, not today's: company 12 with a note of March 2024
        // gives XML_AUTOMATICO/12/2024/Março under the installation folder.
        const QString ano = base + QStringLiteral("/XML_AUTOMATICO/") +
                            QString::number(Sessao.CodigoEmpresa) + u'/' +
                            QString::number(emissao.year());
        CriaPastaServico(ano);
        const QString mes = ano + u'/' + NomeMesNFe(emissao.month());
        CriaPastaServico(mes);
        if (!nota.GravarXML(id + QStringLiteral("-nfe.xml"), mes + u'/'))
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + mes + u'/' + id +
                            QStringLiteral("-nfe.xml"));
        Informar(QStringLiteral("Atualizando Chave...") + id, 0);
        // The note's row is written when missing (a note billed before it existed).
        ExecutaSQL(QStringLiteral("insert into nfeserv (nfeservservcod, nfeservnfempparcod, "
                                  "nfeservnfparcod, nfeservnfnum, nfeservnfserie, nfeservchave, "
                                  "nfeserv_xml_id) select servcod, servempparcod, servcliparcod, "
                                  "servnfnum, servnfserie, :0, :0 from serv where servcod = :1 "
                                  "and servempparcod = :2 on conflict (nfeservservcod) do update "
                                  "set nfeservchave = excluded.nfeservchave, nfeserv_xml_id = "
                                  "excluded.nfeserv_xml_id"),
                   VarArrayOf({id, CodigoServico, Sessao.CodigoEmpresa}));
        const QString chave = RetiraPrefixoChave(id);
        // The XML text goes into the database only when the option is 'S' and a file named by the
        // bare key is present in the configured XML folder. That is a different file from the one
        // just written, whose name starts with "NFe". The signed text is preferred, with the plain
        // document used when there is none.
        if (gravaBanco && QFileInfo(pastaXML).isDir() &&
            QFileInfo::exists(pastaXML + u'/' + chave + QStringLiteral("-nfe.xml")))
            ExecutaSQL(
                QStringLiteral("update nfeserv set nfeserv_texto_xml = :0 where "
                               "nfeservservcod = :1"),
                VarArrayOf({nota.XMLAssinado().isEmpty() ? nota.XMLDocumento() : nota.XMLAssinado(),
                            CodigoServico}));
    }
}

// Runs the whole issue in stages: build and save the XML, check the service status, send the
// batch, ask for its result, then handle the authorised notes. A failure in the first three stages
// raises. From the reply on, the batch has been handed over, so a missing result is only reported
// and the method returns.
void TServicoPVServNFe::Enviar()
{
    GerarXML();
    TWebServices &ws = fis_->FisNFe1->WebServices();
    TNFeStatusServico &status = ws.StatusServico();
    try {
        // Checked before sending, so an unavailable service is reported under "STATUS: " and no
        // batch goes out.
        if (!status.Executar())
            throw Exception(status.MensagemServico);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("STATUS: ") + MensagemExcecao(e));
    }
    TNFeRecepcao &envio = ws.Enviar();
    envio.Lote = QStringLiteral("0");
    // An asynchronous send returns a receipt instead of the final result, which is why the second
    // request below is needed.
    envio.Sincrono = false;
    bool enviado = false;
    QString falha;
    try {
        enviado = envio.Executar();
        falha = envio.MensagemServico;
    } catch (const std::exception &e) {
        falha = MensagemExcecao(e);
    }
    if (!enviado)
        throw Exception(QStringLiteral("ENVIAR:") + falha);
    TNFeRetRecepcao &retorno = ws.Retorno();
    // The receipt ties the query to the batch just sent, so it must be copied after the send and
    // before Executar.
    retorno.Recibo = envio.Recibo;
    bool respondido = false;
    try {
        respondido = retorno.Executar();
        falha = retorno.MensagemServico;
    } catch (const std::exception &e) {
        falha = MensagemExcecao(e);
    }
    // A processed batch (104) none of whose notes was authorised still carries their
    // protocols: it is an answer.
    if (!respondido && retorno.NFeRetorno().cStat != 104) {
        // No protocol is written and the note is not made effective. The key saved by SalvarXML
        // stays in the database, so ConsultarSituacao can ask for the outcome later.
        Informar(QStringLiteral("RETORNO:") + falha, 1);
        return;
    }
    TNotasFiscais &lista = fis_->FisNFe1->NotasFiscais();
    if (lista.Count() == 0)
        return;
    Informar(QStringLiteral("Obtendo retorno"), 0);
    // Each note's protocol is the one of its access key (the component pairs them by key),
    // whatever its place in the reply; a note without one, denied or refused, is skipped.
    QStringList autorizadas;
    for (int i = 0; i < lista.Count(); ++i) {
        const TNFe &nfe = lista.Items(i)->NFe();
        const TProcNFe &prot = nfe.procNFe;
        const QString chave = RetiraPrefixoChave(nfe.infNFe.Id);
        // The key comparison guards against a protocol that belongs to another document. All three
        // tests must pass: a protocol number, this note's key and a status that is not a denial.
        if (prot.nProt.isEmpty() || prot.chNFe != chave || DenegadaServico(prot.cStat))
            continue;
        autorizadas << chave;
    }
    // The keys were copied to their own list because Imprimir clears the component's list, which
    // would break a loop over it. Within a pass the protocol is stored first: Imprimir reads the
    // saved status back, and an error while printing then cannot lose the authorisation. Efetivar
    // comes last, so a printing error also prevents it.
    for (const QString &chave : autorizadas) {
        GravarProtocolo(chave);
        Imprimir();
        Efetivar();
    }
}

// Finds the note by key in the component's list and writes its protocol to the `nfeserv` row with
// the same key. It must run while the list still holds the sent note; if the key is not found, or
// has no protocol number, it returns without writing.
void TServicoPVServNFe::GravarProtocolo(const QString &chave)
{
    Informar(QStringLiteral("Gravando protocolo de envio..."), 0);
    TNotasFiscais &lista = fis_->FisNFe1->NotasFiscais();
    const TProcNFe *prot = nullptr;
    for (int i = 0; i < lista.Count() && !prot; ++i)
        if (lista.Items(i)->NFe().procNFe.chNFe == chave)
            prot = &lista.Items(i)->NFe().procNFe;
    if (!prot || prot->nProt.isEmpty())
        return;
    TNFeRetRecepcao &retorno = fis_->FisNFe1->WebServices().Retorno();
    // The protocol's identifier is taken from the batch reply, again by key. It stays empty when
    // the reply has no entry for this key, and the other values are stored all the same.
    QString idProtocolo;
    for (const auto &p : retorno.NFeRetorno().ProtDFe)
        if (p->chDFe == chave)
            idProtocolo = p->Id;
    Informar(QStringLiteral("Dt.:") + prot->dhRecbto.toString(QStringLiteral("dd/MM/yyyy")), 0);
    Informar(QStringLiteral("Protocolo.:") + prot->nProt, 0);
    Informar(QStringLiteral("Msg:") + prot->xMotivo, 0);
    // The note's own protocol values (its status, reason, environment and version).
    ExecutaSQL(
        QStringLiteral("update nfeserv set nfeserv_infprot_dhrecbto = :0, "
                       "nfeserv_infprot_nprot = :1, nfeserv_infprot_msg = :2, "
                       "nfeserv_infprot_recibo = :3, nfeserv_infprot_id = :4, "
                       "nfeserv_infprot_tpamb = :5, nfeserv_infprot_veraplic = :6, "
                       "nfeserv_infprot_digval = :7, nfeserv_infprot_cstat = :8 where "
                       "nfeservchave = :9"),
        VarArrayOf({prot->dhRecbto, prot->nProt, prot->xMotivo.left(254), retorno.Recibo,
                    idProtocolo, AmbienteProtocoloServico(prot->tpAmb), prot->verAplic,
                    prot->digVal, QString::number(prot->cStat), QStringLiteral("NFe") + chave}));
}

// Prints from the saved XML file and not from the note in memory, so it needs only the stored key
// and the file. It replaces the component's list with the file's contents and leaves it empty at
// the end; callers must take what they need from the list beforehand.
void TServicoPVServNFe::Imprimir()
{
    // The column holds "NFe" plus the key, while the file is named by the key alone, so only the
    // digits are kept.
    const QString chave = ExtraiDigitos(
        RetornaValorSQL(QStringLiteral("select nfeservchave from nfeserv where nfeservservcod =:0 "
                                       "and nfeservnfempparcod = :1 "),
                        VarArrayOf({CodigoServico, Sessao.CodigoEmpresa}))
            .AsString());
    const QString arquivo =
        config_->QConf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString() + u'/' + chave +
        QStringLiteral("-nfe.xml");
    if (chave.isEmpty() || !QFileInfo(arquivo).isFile())
        throw Exception(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    TNotasFiscais &lista = fis_->FisNFe1->NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(arquivo);
    Informar(QStringLiteral("Carregando Arquivo XML"), 0);
    // The status of the note's own row (two parties may share a number and series).
    const int cStat =
        InteiroServico(RetornaValorSQL(QStringLiteral("select nfeserv_infprot_cstat from nfeserv "
                                                      "where nfeservservcod = :0"),
                                       CodigoServico)
                           .AsString());
    // The status recorded in the database replaces whatever the file carried, so the DANFE is
    // produced with the stored outcome. Text that is not a number gives 0.
    for (int i = 0; i < lista.Count(); ++i)
        lista.Items(i)->NFe().procNFe.cStat = cStat;
    const QString fantasia = lista.Count() > 0 ? lista.Items(0)->NFe().emit.xFant : QString();
    Informar(QStringLiteral("Imprimindo Nota: ") + fantasia, 0);
    lista.Imprimir();
    Informar(QStringLiteral("Salvando PDF: ") + fantasia, 0);
    lista.ImprimirPDF();
    lista.Clear();
}

// Asks the authority about the stored key and brings the `nfeserv` row into line with the answer.
// A denial goes to the nfeserv_infdeneg columns and a protocol to the nfeserv_infprot ones. It
// does not use the component's note list, so it works without loading the note first.
void TServicoPVServNFe::ConsultarSituacao()
{
    const QString chave = ExtraiDigitos(
        RetornaValorSQL(
            QStringLiteral("select nfeservchave from nfeserv where nfeservservcod = :0"),
            CodigoServico)
            .AsString());
    if (chave.isEmpty())
        throw Exception(QStringLiteral("CHAVE INVÁLIDA / SEM XML"));
    TNFeConsulta &consulta = fis_->FisNFe1->WebServices().Consulta();
    consulta.SetChaveAcesso(chave);
    consulta.Executar();
    const int cStat = consulta.cStat;
    if (DenegadaServico(cStat)) {
        // The first denial recorded is kept: once the row has a denial protocol, later queries do
        // not overwrite its date, number or reason. A null, empty or blank number counts as not
        // recorded.
        const bool registrada =
            !RetornaValorSQL(QStringLiteral("select coalesce(nfeserv_infdeneg_nprot, '') from "
                                            "nfeserv where nfeservservcod = :0"),
                             CodigoServico)
                 .AsString()
                 .trimmed()
                 .isEmpty();
        if (!registrada)
            ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infdeneg_dhrecbto = :0, "
                                      "nfeserv_infdeneg_nprot = :1, nfeserv_infdeneg_msg = :2 "
                                      "where nfeservchave = :3 and nfeservnfempparcod = :4"),
                       VarArrayOf({consulta.dhRecbto,
                                   consulta.Protocolo.isEmpty() ? consulta.protNFe().nProt
                                                                : consulta.Protocolo,
                                   consulta.xMotivo.left(254), QStringLiteral("NFe") + chave,
                                   Sessao.CodigoEmpresa}));
    } else {
        // A reply without a protocol number leaves the stored protocol untouched. The update does
        // not write the receipt and identifier columns that GravarProtocolo fills, so values saved
        // at sending remain. The key is rebuilt as "NFe" plus digits to match the stored form.
        const TProcNFe &prot = consulta.protNFe();
        if (!prot.nProt.isEmpty())
            ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infprot_dhrecbto = :0, "
                                      "nfeserv_infprot_nprot = :1, nfeserv_infprot_msg = :2, "
                                      "nfeserv_infprot_tpamb = :3, nfeserv_infprot_veraplic = :4, "
                                      "nfeserv_infprot_digval = :5, nfeserv_infprot_cstat = :6 "
                                      "where nfeservchave = :7"),
                       VarArrayOf({prot.dhRecbto, prot.nProt, prot.xMotivo.left(254),
                                   AmbienteProtocoloServico(prot.tpAmb), prot.verAplic, prot.digVal,
                                   QString::number(prot.cStat),
                                   QStringLiteral("NFe") + ExtraiDigitos(prot.chNFe)}));
        Efetivar();
    }
    Informar(QString::number(cStat), 0);
    Informar(consulta.xMotivo, 0);
    Informar(consulta.dhRecbto.toString(QStringLiteral("dd/MM/yyyy")), 0);
}
