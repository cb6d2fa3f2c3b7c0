// The issue service's document side: the CT-e document filled from the data query, and the run
// that bills, builds, generates, signs, validates and stores the keys of the listed CT-e.

#include "transport/cte/ServicoCTe.h"

#include "transport/cte/DMFisCTe.h"
#include "transport/cte/ServicoCTeFaturar.h"

#include "core/text/Texto.h"
#include "core/validation/InscricaoEstadual.h"
#include "documents/cte/component/FisCTe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

using namespace fiscte;

namespace {

// Reads the data query's current row by alias.
class TLinhaCTe
{
public:
    explicit TLinhaCTe(TQuery &q) : q_(q) {}

    TField &Campo(const QString &alias) const { return q_.FieldByName(alias); }
    QString Texto(const QString &alias) const { return Campo(alias).AsString(); }
    int Inteiro(const QString &alias) const { return Texto(alias).trimmed().toInt(); }
    // Money and weights go with two decimals.
    Currency Valor(const QString &alias) const
    {
        return Currency(SimpleRoundTo(Campo(alias).AsFloat(), -2));
    }
    double Numero(const QString &alias) const { return Campo(alias).AsFloat(); }

    // The address number: "0" unless the column holds digits ("S/N" is "0", "123-A" is "123").
    QString NumeroEndereco(const QString &alias) const
    {
        const QString digitos = ExtraiDigitos(Texto(alias));
        return digitos.isEmpty() ? QStringLiteral("0") : digitos;
    }
    // The postal code: the column's digits as a number, 0 without digits.
    int Cep(const QString &alias) const { return ExtraiDigitos(Texto(alias)).toInt(); }
    // A person (a CPF, under 12 characters) without a state registration is exempt; a company's
    // registration goes as stored, also when empty.
    QString InscricaoEstadual(const QString &prefixo) const
    {
        const QString ie = Texto(prefixo + QStringLiteral("ie"));
        if (Texto(prefixo + QStringLiteral("cnpjcpf")).size() < 12 && ie.trimmed().isEmpty())
            return QStringLiteral("ISENTO");
        return ie;
    }

    // The recipient as the taker of the service: a contributor with a registration (1), an
    // exempt company ("ISENTO", 2) or a non-contributor (9), a company without a registration or
    // a person (a CPF) without one, who sends none. A person with a registration (a rural
    // producer) is a contributor.
    void Tomador(TindIEDest &indicador, QString &ie) const
    {
        const QString p = QStringLiteral("dest_");
        const QString inscricao = Texto(p + QStringLiteral("ie"));
        const bool pessoa = ExtraiDigitos(Texto(p + QStringLiteral("cnpjcpf"))).size() < 12;
        if (InscricaoIsenta(inscricao) && !pessoa) {
            indicador = TindIEDest::indIEDest2;
            ie = QStringLiteral("ISENTO");
        } else if (!InscricaoIsenta(inscricao) && !ExtraiDigitos(inscricao).isEmpty()) {
            indicador = TindIEDest::indIEDest1;
            ie = inscricao;
        } else {
            indicador = TindIEDest::indIEDest9;
            ie.clear();
        }
    }

    // The address columns under a prefix: the company's (as sender or dispatcher) with its
    // complement and its own number, the client's with number "0".
    void Endereco(TEndereco &e, const QString &p, bool daEmpresa) const
    {
        e.xLgr = Texto(p + QStringLiteral("xLgr"));
        e.nro = daEmpresa ? NumeroEndereco(p + QStringLiteral("nro")) : QStringLiteral("0");
        if (daEmpresa)
            e.xCpl = Texto(p + QStringLiteral("xCpl"));
        e.xBairro = Texto(p + QStringLiteral("xBairro"));
        e.cMun = Inteiro(p + QStringLiteral("cMun"));
        e.xMun = Texto(p + QStringLiteral("xMun"));
        e.CEP = Cep(p + QStringLiteral("CEP"));
        e.UF = Texto(p + QStringLiteral("UF"));
        e.cPais = Inteiro(p + QStringLiteral("cPais"));
        e.xPais = Texto(p + QStringLiteral("xPais"));
    }

private:
    TQuery &q_;
};

void PreencherIde(TIde &ide, const TLinhaCTe &l, TFisTipoAmbiente ambiente)
{
    ide.cUF = l.Inteiro(QStringLiteral("Ide_cUF"));
    ide.UFEnv = l.Texto(QStringLiteral("Ide_UFEnv"));
    ide.cMunEnv = l.Inteiro(QStringLiteral("Ide_cMunEnv"));
    ide.xMunEnv = l.Texto(QStringLiteral("Ide_xMunEnv"));
    ide.cCT = l.Inteiro(QStringLiteral("Ide_cCT"));
    ide.CFOP = l.Inteiro(QStringLiteral("Ide_CFOP"));
    ide.natOp = l.Texto(QStringLiteral("Ide_natOp"));
    ide.forPag = TforPag::fpAPagar;
    ide.mod = l.Inteiro(QStringLiteral("Ide_modelo"));
    ide.serie = l.Inteiro(QStringLiteral("Ide_serie"));
    ide.nCT = l.Inteiro(QStringLiteral("Ide_nCT"));
    ide.cMunIni = l.Inteiro(QStringLiteral("Ide_cMunIni"));
    ide.xMunIni = l.Texto(QStringLiteral("Ide_xMunIni"));
    ide.UFIni = l.Texto(QStringLiteral("Ide_UFIni"));
    ide.cMunFim = l.Inteiro(QStringLiteral("Ide_cMunFim"));
    ide.xMunFim = l.Texto(QStringLiteral("Ide_xMunFim"));
    ide.UFFim = l.Texto(QStringLiteral("Ide_UFFim"));
    ide.dhEmi = l.Campo(QStringLiteral("Ide_dhEmi")).AsDateTime();
    ide.tpImp = TFisTipoImpressao::tiRetrato;
    ide.tpEmis = TFisTipoEmissao::teNormal;
    ide.tpAmb = ambiente;
    ide.tpCTe = TtpCTe::ctNormal;
    ide.procEmi = TFisProcessoEmissao::procEmi0;
    ide.verProc = QStringLiteral("4.0");
    ide.modal = TModal::mdRodoviario;
    ide.tpServ = TtpServ::svNormal;
    ide.retira = Tretira::rtNao;
    ide.xDetRetira.clear();
    ide.toma03.toma = Ttoma::tmDestinatario;
}

void PreencherEmitente(TEmit &emit, const TLinhaCTe &l)
{
    emit.xNome = l.Texto(QStringLiteral("emit_xNome"));
    emit.xFant = l.Texto(QStringLiteral("emit_xFant"));
    emit.CNPJCPF = l.Texto(QStringLiteral("emit_cnpjcpf"));
    emit.IE = ExtraiDigitos(l.Texto(QStringLiteral("emit_ie")));
    // The company's tax regime, as its NF-e states it; the normal regime when it has none.
    bool ok = false;
    const QString crt = l.Texto(QStringLiteral("emit_CRT")).trimmed();
    emit.CRT = ConverteStrParaCRTCTe(ok, crt);
    if (!ok || crt.isEmpty())
        emit.CRT = TCRTCTe::crtRegimeNormal;
    TEnderEmit &e = emit.enderEmit;
    e.xLgr = l.Texto(QStringLiteral("emit_xLgr"));
    e.nro = l.NumeroEndereco(QStringLiteral("emit_nro"));
    e.xCpl = l.Texto(QStringLiteral("emit_xCpl"));
    e.xBairro = l.Texto(QStringLiteral("emit_xBairro"));
    e.cMun = l.Inteiro(QStringLiteral("emit_cMun"));
    e.xMun = l.Texto(QStringLiteral("emit_xMun"));
    e.CEP = l.Cep(QStringLiteral("emit_CEP"));
    e.UF = l.Texto(QStringLiteral("emit_UF"));
    e.fone = l.Texto(QStringLiteral("emit_fone"));
}

void PreencherPartes(TCTe &cte, const TLinhaCTe &l)
{
    const QString rem = QStringLiteral("rem_");
    cte.rem.xNome = l.Texto(rem + QStringLiteral("xNome"));
    cte.rem.xFant = l.Texto(rem + QStringLiteral("xFant"));
    l.Endereco(cte.rem.enderReme, rem, true);
    cte.rem.fone = l.Texto(rem + QStringLiteral("fone"));
    cte.rem.CNPJCPF = l.Texto(rem + QStringLiteral("cnpjcpf"));
    cte.rem.IE = l.InscricaoEstadual(rem);

    const QString dest = QStringLiteral("dest_");
    cte.dest.xNome = l.Texto(dest + QStringLiteral("xNome"));
    l.Endereco(cte.dest.enderDest, dest, false);
    cte.dest.CNPJCPF = l.Texto(dest + QStringLiteral("cnpjcpf"));
    l.Tomador(cte.ide.indIEToma, cte.dest.IE);
    cte.dest.fone = l.Texto(dest + QStringLiteral("fone"));

    const QString exp = QStringLiteral("exp_");
    cte.exped.xNome = l.Texto(exp + QStringLiteral("xNome"));
    cte.exped.CNPJCPF = l.Texto(exp + QStringLiteral("cnpjcpf"));
    cte.exped.IE = ExtraiDigitos(l.Texto(exp + QStringLiteral("ie")));
    cte.exped.fone = l.Texto(exp + QStringLiteral("fone"));
    l.Endereco(cte.exped.enderExped, exp, true);

    const QString rec = QStringLiteral("rec_");
    cte.receb.xNome = l.Texto(rec + QStringLiteral("xNome"));
    l.Endereco(cte.receb.enderReceb, rec, false);
    cte.receb.CNPJCPF = l.Texto(rec + QStringLiteral("cnpjcpf"));
    cte.receb.IE = l.InscricaoEstadual(rec);
    cte.receb.fone = l.Texto(rec + QStringLiteral("fone"));
}

// The ICMS by the CT-e's CST, written with two digits ("0" is "00"): 00 and 20 with their values,
// 40, 41 and 51 as ICMS45, any other code by its situation only.
void PreencherICMS(TICMS &icms, const TLinhaCTe &l)
{
    TField &campo = l.Campo(QStringLiteral("icms_CST"));
    const QString texto =
        campo.IsNull() ? QString() : campo.AsString().trimmed().rightJustified(2, u'0');
    TCSTIcms cst{};
    if (texto.isEmpty() || !TryStrToCSTIcms(texto, cst))
        throw Exception(QStringLiteral("Não foi possível obter a CST com o valor: ") + texto);
    icms.SituacaoTributaria = cst;
    switch (texto.toInt()) {
    case 0:
        icms.ICMS00.CST = cst;
        icms.ICMS00.vBC = l.Valor(QStringLiteral("icms_vBC"));
        icms.ICMS00.pICMS = l.Valor(QStringLiteral("icms_pICMS"));
        icms.ICMS00.vICMS = l.Valor(QStringLiteral("icms_vICMS"));
        break;
    case 20:
        icms.ICMS20.CST = cst;
        icms.ICMS20.pRedBC = l.Valor(QStringLiteral("icms_pRedBC"));
        icms.ICMS20.vBC = l.Valor(QStringLiteral("icms_vBC"));
        icms.ICMS20.pICMS = l.Valor(QStringLiteral("icms_pICMS"));
        icms.ICMS20.vICMS = l.Valor(QStringLiteral("icms_vICMS"));
        break;
    case 40:
    case 41:
    case 51:
        icms.ICMS45.CST = cst;
        break;
    default:
        break;
    }
}

// The cargo from every row (one per invoice): the invoice's gross weight, or its items' when it
// has none, and its volumes; then the two quantities, weight and volumes.
void PreencherCarga(TInfCarga &carga, TQuery &q, const TLinhaCTe &l)
{
    carga.vCarga = l.Valor(QStringLiteral("vCarga"));
    carga.proPred = l.Texto(QStringLiteral("proPred"));
    double peso = 0;
    int volumes = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double bruto = l.Numero(QStringLiteral("nfpesobruto"));
        peso += bruto > 0 ? bruto : l.Numero(QStringLiteral("uve_pesobruto"));
        volumes += int(l.Numero(QStringLiteral("nfvol")));
    }
    q.First();
    TInfQCollectionItem *pesoBruto = carga.infQ.New();
    pesoBruto->cUnid = TUnidMed::umKG;
    pesoBruto->tpMed = QStringLiteral("PESO BRUTO");
    pesoBruto->qCarga = Currency(SimpleRoundTo(peso, -2));
    TInfQCollectionItem *volume = carga.infQ.New();
    volume->cUnid = TUnidMed::umUND;
    volume->tpMed = QStringLiteral("VOLUME");
    volume->qCarga = Currency(volumes);
}

void PreencherSeguro(TSegCollection &seguros, const TLinhaCTe &l)
{
    const QString texto = l.Texto(QStringLiteral("seg_respSeg")).trimmed();
    bool ok = false;
    const TrespSeg responsavel = ConverteStrParaRespSeg(ok, texto);
    if (!ok || texto.isEmpty())
        throw Exception(
            QStringLiteral("Não foi possível obter o Responsável pelo segudo com o valor : ") +
            texto);
    TSegCollectionItem *seg = seguros.New();
    seg->respSeg = responsavel;
    seg->xSeg = l.Texto(QStringLiteral("seg_xSeg"));
}

} // namespace

void TServicoCTe::MontarConhecimento(int ctecod)
{
    TQuery &q = *consulta_;
    q.Close();
    q.ParamByName(QStringLiteral("0")).SetAsInteger(ctecod);
    q.Open();
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Não foi possível encontrar dados para o CT-e Código: ") +
                        QString::number(ctecod));

    TConhecimentos &lista = dmFisCTe_->FisCTe1->Conhecimentos();
    const int indice = lista.Count();
    TCTe &cte = lista.Add()->CTe();
    try {
        const TLinhaCTe l(q);
        PreencherIde(cte.ide, l, dmFisCTe_->FisCTe1->Configuracoes().WebServices().Ambiente());
        PreencherEmitente(cte.emit, l);
        PreencherPartes(cte, l);
        cte.vPrest.vTPrest = l.Valor(QStringLiteral("vPrest_vTPrest"));
        cte.vPrest.vRec = l.Valor(QStringLiteral("vPrest_vRec"));
        PreencherICMS(cte.imp.ICMS, l);
        TInfCTeNorm &normal = cte.infCTeNorm;
        PreencherCarga(normal.infCarga, q, l);
        PreencherSeguro(normal.seg, l);
        normal.rodo.RNTRC = QStringLiteral("00000000");
        normal.rodo.dPrev = cte.ide.dhEmi.addDays(1);
        normal.rodo.lota = Tlota::ltNao;
        for (q.First(); !q.Eof(); q.Next())
            normal.infDoc.infNFe.New()->chave = l.Texto(QStringLiteral("infNFe_chave"));
    } catch (...) {
        // A document that cannot be completed is not generated with the others.
        lista.Delete(indice);
        throw;
    }
}

bool TServicoCTe::Gerar()
{
    TConhecimentos &lista = dmFisCTe_->FisCTe1->Conhecimentos();
    try {
        if (lista_.isEmpty())
            throw Exception(QStringLiteral("Não foram informados CTe's para envio"));
        for (const QString &codigo : lista_)
            TServicoCTeFaturar(codigo.toInt()).Faturar();

        lista.Clear();
        for (const QString &codigo : lista_) {
            try {
                MontarConhecimento(codigo.toInt());
            } catch (const std::exception &e) {
                Mensagem(QStringLiteral("Problema ao Gerar CT-e:") + codigo +
                             QStringLiteral("\r\n") + MensagemExcecao(e),
                         tmErro);
            }
        }
        // Nothing left to generate is no success: every CT-e's failure was reported above.
        if (lista.Count() == 0)
            return false;

        // Signed before it is validated: the schema requires the signature.
        Mensagem(QStringLiteral("Gerando..."), tmInformacao);
        lista.GerarCTe();
        Mensagem(QStringLiteral("Assinando..."), tmInformacao);
        lista.Assinar();
        Mensagem(QStringLiteral("Validando..."), tmInformacao);
        lista.Validar();

        for (int i = 0; i < lista.Count(); ++i) {
            const TCTe &cte = lista.Items(i)->CTe();
            Mensagem(QStringLiteral("Atualizando Chave...") + cte.infCte.Id, tmInformacao);
            GravarChave(cte.ide.cCT, cte.infCte.Id);
        }
        Mensagem(QStringLiteral("Arquivo Gerado"), tmSucesso);
        return true;
    } catch (const std::exception &e) {
        Mensagem(MensagemExcecao(e), tmErro);
        return false;
    }
}
