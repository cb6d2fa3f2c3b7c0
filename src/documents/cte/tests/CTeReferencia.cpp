// The reference CT-e documents of the test kit.

#include "documents/cte/tests/CTeReferencia.h"

#include "documents/core/FisDFeSSL.h"
#include "documents/cte/validacao/CTeValidacao.h"
#include "testsupport/TestPki.h"

#include <QRegularExpression>

#include <iterator>

namespace fiscte {

namespace {

// Fills a whole TEndereco for the takers, senders and recipients below. District, state and
// country are fixed, so cMun must be the code of a city in SP, one starting with 35 such as
// 3550308. The street and the city are read as UTF-8 and may carry accents; the number is read as
// Latin-1 and should stay plain ASCII.
void Endereco(TEndereco &e, const char *logradouro, const char *numero, int cMun, const char *xMun,
              int cep)
{
    e.xLgr = QString::fromUtf8(logradouro);
    e.nro = QString::fromLatin1(numero);
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = cMun;
    e.xMun = QString::fromUtf8(xMun);
    e.CEP = cep;
    e.UF = QStringLiteral("SP");
    e.cPais = 1058;
    e.xPais = QStringLiteral("BRASIL");
}

// The issuer shared by all the reference documents, reached through Identificacao. Its address is
// set field by field, with no country. A variant may change the issuer afterwards, as ICMSSN does
// with CRT.
void Emitente(TCTe &c)
{
    c.emit.CNPJCPF = QStringLiteral("12345678000195");
    // The punctuation is part of the value. The takers of the CT-e OS and of the simplified CT-e
    // hold the same number as bare digits, so both spellings get exercised.
    c.emit.IE = QStringLiteral("110.042.490.114");
    c.emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.emit.xFant = QStringLiteral("TRANSTESTE");
    TEnderEmit &e = c.emit.enderEmit;
    e.xLgr = QStringLiteral("RUA DAS CARGAS");
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    // A CEP is held as a number, so 01001-000 becomes 1001000. Never write the leading zero in the
    // source: C++ would read the literal as octal.
    e.CEP = 1001000;
    e.UF = QStringLiteral("SP");
    e.fone = QStringLiteral("(11) 3333-4444");
    c.emit.CRT = TCRTCTe::crtRegimeNormal;
}

// The base every reference starts from: schema version, model, the ide group and the issuer. It
// assigns defaults without looking at what is there, so callers must run it first and override
// tpCTe, tpServ or the final city afterwards; run later, it would undo them.
void Identificacao(TCTe &c, int mod, double versao)
{
    c.infCte.versao = versao;
    TIde &i = c.ide;
    i.cUF = 35;
    // Code, series, number and issue time are constants, so each run fills in the same document
    // and the written output can be compared between runs.
    i.cCT = 12345678;
    i.CFOP = 5353;
    i.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    i.mod = mod;
    i.serie = 1;
    i.nCT = 1001;
    // No time zone is given, so Qt takes this as local time on the machine running the tests.
    i.dhEmi = QDateTime(QDate(2024, 12, 10), QTime(10, 0));
    i.tpImp = TFisTipoImpressao::tiRetrato;
    i.tpEmis = TFisTipoEmissao::teNormal;
    i.tpAmb = TFisTipoAmbiente::taHomologacao;
    i.tpCTe = TtpCTe::ctNormal;
    i.procEmi = TFisProcessoEmissao::procEmi0;
    i.verProc = QStringLiteral("Orvalek 1.0");
    i.cMunEnv = 3550308;
    i.xMunEnv = QStringLiteral("SAO PAULO");
    i.UFEnv = QStringLiteral("SP");
    i.modal = TModal::mdRodoviario;
    i.tpServ = TtpServ::svNormal;
    i.cMunIni = 3550308;
    i.xMunIni = QStringLiteral("SAO PAULO");
    i.UFIni = QStringLiteral("SP");
    // The default trip stays inside SP, from Sao Paulo to Campinas. PrepararCTeOS and
    // PartilhaInterestadual replace the three final-city fields together to cross into RJ; code,
    // name and state have to change as a set.
    i.cMunFim = 3509502;
    i.xMunFim = QStringLiteral("CAMPINAS");
    i.UFFim = QStringLiteral("SP");
    i.retira = Tretira::rtNao;
    i.indIEToma = TindIEDest::indIEDest1;
    i.toma03.toma = Ttoma::tmRemetente;
    Emitente(c);
}

// The two components add up to the total: 1200 + 300 = 1500, which is also the amount to receive.
// New() appends to the collection, so a second call on the same document would leave four
// components adding up to 3000 against a total of 1500.
void Valores(TCTe &c)
{
    c.vPrest.vTPrest = Currency(1500);
    c.vPrest.vRec = Currency(1500);
    TCompCollectionItem *frete = c.vPrest.Comp.New();
    frete->xNome = QStringLiteral("FRETE PESO");
    frete->vComp = Currency(1200);
    TCompCollectionItem *pedagio = c.vPrest.Comp.New();
    pedagio->xNome = QStringLiteral("PEDAGIO");
    pedagio->vComp = Currency(300);
}

// The complete model 57 road document behind versions 4.00, 3.00 and 2.00. The version only
// reaches infCte.versao through Identificacao; parties, cargo and taxes are the same in all three.
// The ICMS variants and the group documents build on the values set here, above all the 1500 of
// the service.
void Rodoviario(TCTe &c, double versao)
{
    Identificacao(c, 57, versao);
    c.Compl.xObs = QStringLiteral("CARGA PALETIZADA");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    c.rem.IE = QStringLiteral("110.042.490.114");
    c.rem.xNome = QStringLiteral("DISTRIBUIDORA REMETENTE LTDA");
    c.rem.fone = QStringLiteral("1144445555");
    Endereco(c.rem.enderReme, "AVENIDA DO REMETENTE", "200", 3550308, "SAO PAULO", 1002000);
    // Eleven digits make this a CPF where the sender has a fourteen-digit CNPJ: the same field
    // holds either. The recipient is therefore a person, and gets no IE.
    c.dest.CNPJCPF = QStringLiteral("12345678909");
    c.dest.xNome = QStringLiteral("CLIENTE DESTINATARIO");
    Endereco(c.dest.enderDest, "RUA DO DESTINO", "50", 3509502, "CAMPINAS", 13010000);
    Valores(c);
    TInfCarga &carga = c.infCTeNorm.infCarga;
    carga.vCarga = Currency(25000);
    carga.proPred = QStringLiteral("PRODUTOS ALIMENTICIOS");
    TInfQCollectionItem *peso = carga.infQ.New();
    peso->cUnid = TUnidMed::umKG;
    peso->tpMed = QStringLiteral("PESO BRUTO");
    peso->qCarga = Currency(1250);
    // The 44-digit key agrees with the sender: 35 for the state, 2412 for December 2024, then the
    // CNPJ 11222333000181 and model 55. This single entry is also the one that
    // PrepararCTeGruposNormais and PrepararCTe300Substituto fetch with GetItem(0).
    c.infCTeNorm.infDoc.infNFe.New()->chave =
        QStringLiteral("35241211222333000181550010000012341000012345");
    c.infCTeNorm.rodo.RNTRC = QStringLiteral("12345678");
    // With a valid date and a null QTime, Qt sets the time to midnight. The other date-only fields
    // below rely on the same thing.
    c.infCTeNorm.rodo.dPrev = QDateTime(QDate(2024, 12, 11), QTime());
    TICMS &icms = c.imp.ICMS;
    // SituacaoTributaria and the CST inside the group are set as a pair. A variant applied later
    // sets another pair but leaves the ICMS00 figures in place, so SituacaoTributaria is what
    // tells which group counts.
    icms.SituacaoTributaria = TCSTIcms::cst00;
    icms.ICMS00.CST = TCSTIcms::cst00;
    icms.ICMS00.vBC = Currency(1500);
    icms.ICMS00.pICMS = Currency(12);
    // 12% of the 1500 base gives 180.
    icms.ICMS00.vICMS = Currency(180);
    c.infRespTec.CNPJ = QStringLiteral("99888777000100");
    c.infRespTec.xContato = QStringLiteral("SUPORTE ORVALEK");
    c.infRespTec.email = QStringLiteral("suporte@orvalek.test");
    c.infRespTec.fone = QStringLiteral("1130304040");
}

} // namespace

void PrepararCTeRodoviario400(TCTe &cte)
{
    Rodoviario(cte, 4.00);
}

void PrepararCTe300(TCTe &cte)
{
    Rodoviario(cte, 3.00);
}

// The 2.00 document needs the common road content first, then adds two ide fields that the newer
// references leave unset: the form of payment and a referenced CT-e.
void PrepararCTe200(TCTe &cte)
{
    Rodoviario(cte, 2.00);
    cte.ide.forPag = TforPag::fpAPagar;
    // The key carries the CTe prefix in front of its 44 digits. It repeats the issuer's CNPJ,
    // model 57 and series 1, with number 1000, the one just before this document's 1001.
    cte.ide.refCTE = QStringLiteral("CTe35241212345678000195570010000010001123456780");
}

// The passenger service document, model 67. The ide fields reassigned here must follow
// Identificacao, which sets the cargo defaults. The taker goes in cte.toma rather than being
// pointed at through toma03, and no ICMS group is filled: a taxed document needs a variant on top,
// as PrepararCTeOSGrupos applies.
void PrepararCTeOS(TCTe &cte)
{
    Identificacao(cte, 67, 4.00);
    cte.ide.CFOP = 5357;
    cte.ide.tpServ = TtpServ::svTranspPessoas;
    cte.ide.cMunFim = 3304557;
    cte.ide.xMunFim = QStringLiteral("RIO DE JANEIRO");
    cte.ide.UFFim = QStringLiteral("RJ");
    cte.ide.infPercurso.New()->UFPer = QStringLiteral("SP");
    cte.ide.infPercurso.New()->UFPer = QStringLiteral("RJ");
    cte.infCTeNorm.infServico.xDescServ = QStringLiteral("FRETAMENTO EVENTUAL");
    cte.infCTeNorm.rodoOS.TAF = QStringLiteral("123456789012");
    cte.toma.CNPJCPF = QStringLiteral("11222333000181");
    cte.toma.IE = QStringLiteral("110042490114");
    cte.toma.xNome = QStringLiteral("AGENCIA DE TURISMO TOMADORA LTDA");
    Endereco(cte.toma.enderToma, "RUA DO TOMADOR", "10", 3550308, "SAO PAULO", 1003000);
    Valores(cte);
}

// The GTV-e, model 64, has no service values, cargo or ICMS here, so Valores is not called. What
// it adds to the common ide group is the departure and arrival times and a taker described in full
// in toma4.
void PrepararGTVe(TCTe &cte)
{
    Identificacao(cte, 64, 4.00);
    cte.ide.tpCTe = TtpCTe::ctGTVe;
    cte.ide.tpServ = TtpServ::svGTV;
    // The times follow one another: issued at 10:00, departure at 11:00, arrival at 15:30 on the
    // same day.
    cte.ide.dhSaidaOrig = QDateTime(QDate(2024, 12, 10), QTime(11, 0));
    cte.ide.dhChegadaDest = QDateTime(QDate(2024, 12, 10), QTime(15, 30));
    TToma4 &t = cte.ide.toma4;
    t.toma = Ttoma::tmOutros;
    t.CNPJCPF = QStringLiteral("33444555000181");
    t.IE = QStringLiteral("ISENTO");
    t.xNome = QStringLiteral("BANCO CONTRATANTE SA");
    Endereco(t.enderToma, "AVENIDA PAULISTA", "1000", 3550308, "SAO PAULO", 1310100);
    cte.rem.CNPJCPF = QStringLiteral("11222333000181");
    cte.rem.xNome = QStringLiteral("AGENCIA ORIGEM");
    Endereco(cte.rem.enderReme, "RUA DA ORIGEM", "1", 3550308, "SAO PAULO", 1002000);
    cte.dest.CNPJCPF = QStringLiteral("33444555000181");
    cte.dest.xNome = QStringLiteral("AGENCIA DESTINO");
    Endereco(cte.dest.enderDest, "RUA DO DESTINO", "2", 3509502, "CAMPINAS", 13010000);
}

// The simplified CT-e is model 57 too, but keeps taker, cargo, modal and totals directly under the
// document instead of in infCTeNorm. Helpers that write to infCTeNorm, such as the modal variants,
// would not reach the groups used here.
void PrepararCTeSimp(TCTe &cte)
{
    Identificacao(cte, 57, 4.00);
    cte.ide.tpCTe = TtpCTe::ctCTeSimp;
    cte.toma.toma = Ttoma::tmRemetente;
    cte.toma.indIEToma = TindIEDest::indIEDest1;
    cte.toma.CNPJCPF = QStringLiteral("11222333000181");
    cte.toma.IE = QStringLiteral("110042490114");
    cte.toma.xNome = QStringLiteral("DISTRIBUIDORA TOMADORA LTDA");
    Endereco(cte.toma.enderToma, "RUA DO TOMADOR", "10", 3550308, "SAO PAULO", 1003000);
    cte.infCarga.vCarga = Currency(8000);
    cte.infCarga.proPred = QStringLiteral("PRODUTOS DE LIMPEZA");
    cte.infModal.rodo.RNTRC = QStringLiteral("12345678");
    TdetCollectionItem *det = cte.det.New();
    det->cMunIni = 3550308;
    det->xMunIni = QStringLiteral("SAO PAULO");
    det->cMunFim = 3509502;
    det->xMunFim = QStringLiteral("CAMPINAS");
    det->vPrest = Currency(300);
    det->vRec = Currency(300);
    det->infNFe.New()->chave = QStringLiteral("35241211222333000181550010000012341000012345");
    // The totals repeat the single det entry of 300. Adding another det means raising both totals
    // by its amounts.
    cte.total.vTPrest = Currency(300);
    cte.total.vTRec = Currency(300);
}

namespace {

// Base reduction worked out from the road reference's 1500: less 10% it is 1350, and 12% of that
// is 162. The relief is the difference from the full tax, 180 - 162 = 18.
void ICMS20(TCTe &c)
{
    TICMS &i = c.imp.ICMS;
    i.SituacaoTributaria = TCSTIcms::cst20;
    i.ICMS20.CST = TCSTIcms::cst20;
    i.ICMS20.pRedBC = Currency(10);
    i.ICMS20.vBC = Currency(1350);
    i.ICMS20.pICMS = Currency(12);
    i.ICMS20.vICMS = Currency(162);
    i.ICMS20.vICMSDeson = 18;
    i.ICMS20.cBenef = QStringLiteral("SP000001");
}

// CST 41 has no group of its own and goes into ICMS45, which takes a CST and no amounts.
void ICMS45(TCTe &c)
{
    c.imp.ICMS.SituacaoTributaria = TCSTIcms::cst41;
    c.imp.ICMS.ICMS45.CST = TCSTIcms::cst41;
}

void ICMS60(TCTe &c)
{
    TICMS &i = c.imp.ICMS;
    i.SituacaoTributaria = TCSTIcms::cst60;
    i.ICMS60.CST = TCSTIcms::cst60;
    i.ICMS60.vBCSTRet = Currency(1500);
    i.ICMS60.pICMSSTRet = Currency(12);
    i.ICMS60.vICMSSTRet = Currency(180);
    i.ICMS60.vCred = Currency(20);
}

void ICMS90(TCTe &c)
{
    TICMS &i = c.imp.ICMS;
    i.SituacaoTributaria = TCSTIcms::cst90;
    i.ICMS90.CST = TCSTIcms::cst90;
    i.ICMS90.vBC = Currency(1500);
    i.ICMS90.pICMS = Currency(12);
    i.ICMS90.vICMS = Currency(180);
}

// This variant is CST 90 as well, but owed to another state. The separate enumerator cst90OutraUF
// keeps it apart from the plain cst90 of the ICMS90 variant, and the values go in fields of their
// own.
void ICMSOutraUF(TCTe &c)
{
    TICMS &i = c.imp.ICMS;
    i.SituacaoTributaria = TCSTIcms::cst90OutraUF;
    i.ICMSOutraUF.CST = TCSTIcms::cst90OutraUF;
    i.ICMSOutraUF.vBCOutraUF = Currency(1500);
    i.ICMSOutraUF.pICMSOutraUF = Currency(12);
    i.ICMSOutraUF.vICMSOutraUF = Currency(180);
}

// Changes the issuer as well as the tax: the Simples Nacional group goes with a matching CRT,
// where Emitente had set the normal regime.
void ICMSSN(TCTe &c)
{
    c.imp.ICMS.SituacaoTributaria = TCSTIcms::cstSN;
    c.imp.ICMS.ICMSSN.indSN = 1;
    c.emit.CRT = TCRTCTe::crtSimplesNacional;
}

// Moves the end of the trip to RJ and marks the taker as a non-contributor, the case in which the
// destination state is owed a share.
void PartilhaInterestadual(TCTe &c)
{
    c.ide.UFFim = QStringLiteral("RJ");
    c.ide.cMunFim = 3304557;
    c.ide.xMunFim = QStringLiteral("RIO DE JANEIRO");
    c.ide.indIEToma = TindIEDest::indIEDest9;
    TICMSUFFim &u = c.imp.ICMSUFFim;
    u.vBCUFFim = Currency(1500);
    u.pICMSUFFim = Currency(20);
    u.pICMSInter = Currency(12);
    // The share is the gap between the internal and the interstate rates: (20% - 12%) of 1500 =
    // 120.
    u.vICMSUFFim = Currency(120);
}

// Rates are percentages of the 1500 base: 0.1% gives 1.5 of IBS and 0.9% gives 13.5 of CBS. No
// municipal share is set, so vIBS equals the state's 1.5. The document total adds both on top:
// 1500 + 1.5 + 13.5 = 1515.
void IBSCBS(TCTe &c)
{
    TIBSCBS &g = c.imp.IBSCBS;
    g.CST = TCSTIBSCBS::cstIBSCBS000;
    g.cClassTrib = QStringLiteral("000001");
    g.gIBSCBS.vBC = 1500;
    g.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    g.gIBSCBS.gIBSUF.vIBSUF = 1.5;
    g.gIBSCBS.vIBS = 1.5;
    g.gIBSCBS.gCBS.pCBS = 0.9;
    g.gIBSCBS.gCBS.vCBS = 13.5;
    c.imp.vTotDFe = 1515;
}

const QString kChaveGrupos = QStringLiteral("35241211222333000181550010000012341000012345");

// Units of transport and of cargo on an NF-e carried, with their seals and shares.
void Unidades(TInfNFeCollectionItem &nfe)
{
    TinfUnidTranspCollectionItem *t = nfe.infUnidTransp.New();
    t->tpUnidTransp = TUnidTransp::tpUnidTransp1;
    t->idUnidTransp = QStringLiteral("ABC1D23");
    t->lacUnidTransp.New()->nLacre = QStringLiteral("LT-1");
    // This cargo unit is nested in the transport unit; the one created further down hangs directly
    // on the NF-e. Both places have to be covered, since they are separate collections.
    TinfUnidCargaCollectionItem *dentro = t->infUnidCarga.New();
    dentro->tpUnidCarga = TUnidCarga::tpUnidCarga1;
    dentro->idUnidCarga = QStringLiteral("CONT-1");
    dentro->lacUnidCarga.New()->nLacre = QStringLiteral("LC-1");
    dentro->qtdRat = 1.5;
    // The three shares, 1.5, 12.25 and 2, have one, two and no decimal places, which exercises the
    // number formatting.
    t->qtdRat = 12.25;
    TinfUnidCargaCollectionItem *c = nfe.infUnidCarga.New();
    c->tpUnidCarga = TUnidCarga::tpUnidCarga2;
    c->idUnidCarga = QStringLiteral("PALETE-7");
    c->qtdRat = 2;
}

// IBS/CBS with every sub-group: deferral, return and reduction in each sphere, the zero-rate
// group of the CBS, regular taxation, government purchase and the credit reversal.
void IBSCBSCompleto(TCTe &c)
{
    // Comes first because the subgroups below extend the base, rates and amounts it sets.
    IBSCBS(c);
    TgIBSCBS &g = c.imp.IBSCBS.gIBSCBS;
    // A generic lambda, so it accepts any sphere with gDif, gDevTrib and gRed, whatever its type.
    // The figures follow from the state share: 10% of 1.5 is 0.15 deferred, and 0.1 cut by 20%
    // leaves 0.08. The municipal and CBS groups receive the same numbers.
    auto subgrupos = [](auto &esfera) {
        esfera.gDif.pDif = 10;
        esfera.gDif.vDif = 0.15;
        esfera.gDevTrib.pDevTrib = 1;
        esfera.gDevTrib.vDevTrib = 0.02;
        esfera.gRed.pRedAliq = 20;
        esfera.gRed.pAliqEfet = 0.08;
    };
    subgrupos(g.gIBSUF);
    subgrupos(g.gIBSMun);
    subgrupos(g.gCBS);
    g.gCBS.gALCZFMCBS.tpALCZFMCBS = TtpALCZFMCBS::tpALCZFMCBS1;
    g.gCBS.gALCZFMCBS.nProcSuframa = QStringLiteral("123456789");
    g.gCBS.gALCZFMCBS.pAliqEfetRegCBS = 0.9;
    g.gCBS.gALCZFMCBS.vTribRegCBS = 13.5;
    g.gTribRegular.CSTReg = TCSTIBSCBS::cstIBSCBS200;
    g.gTribRegular.cClassTribReg = QStringLiteral("200001");
    g.gTribRegular.pAliqEfetRegIBSUF = 0.1;
    g.gTribRegular.vTribRegIBSUF = 1.5;
    g.gTribRegular.pAliqEfetRegIBSMun = 0.05;
    // 0.05% of 1500 is 0.75. The government purchase group below uses the same three rates and
    // amounts.
    g.gTribRegular.vTribRegIBSMun = 0.75;
    g.gTribRegular.pAliqEfetRegCBS = 0.9;
    g.gTribRegular.vTribRegCBS = 13.5;
    // The purchasing entity's kind alone calls the government group (no reduction: the ide
    // group stays out).
    c.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
    g.gTribCompraGov.pAliqIBSUF = 0.1;
    g.gTribCompraGov.vTribIBSUF = 1.5;
    g.gTribCompraGov.pAliqIBSMun = 0.05;
    g.gTribCompraGov.vTribIBSMun = 0.75;
    g.gTribCompraGov.pAliqCBS = 0.9;
    g.gTribCompraGov.vTribCBS = 13.5;
    c.imp.IBSCBS.gEstornoCred.vIBSEstCred = 12.5;
    c.imp.IBSCBS.gEstornoCred.vCBSEstCred = 7.25;
}

// Two payments that differ only in number and transaction id: the first has TX-0001, the second
// none, so both the filled and the empty field are written. The receiver's CNPJ is punctuated,
// while CNPJBasePSP has just the eight base digits.
void PagamentoVinculado(TCTe &c)
{
    for (int n = 1; n <= 2; ++n) {
        TpgtoCollectionItem *p = c.pgtoVinc.pgto.New();
        p->nPag = n;
        p->idTransacao = n == 1 ? QStringLiteral("TX-0001") : QString();
        p->tpMeioPgto = QStringLiteral("17");
        p->CNPJReceb = QStringLiteral("12.345.678/0001-95");
        p->CNPJBasePSP = QStringLiteral("98765432");
    }
}

// Like the other modal variants, it switches ide.modal and fills the matching group. The rodo data
// of the road reference stays in the object, so both steps are needed for the modal to change.
void Aereo(TCTe &c)
{
    c.ide.modal = TModal::mdAereo;
    TAereo &a = c.infCTeNorm.aereo;
    a.nMinu = 123456789;
    a.dPrevAereo = QDateTime(QDate(2024, 12, 11), QTime());
    a.tarifa.CL = QStringLiteral("G");
    a.tarifa.vTar = Currency(900);
    a.natCarga.xDime = QStringLiteral("1234X1234X1234");
    a.natCarga.cIMP = QStringLiteral("GEN");
}

void Aquaviario(TCTe &c)
{
    c.ide.modal = TModal::mdAquaviario;
    TAquav &a = c.infCTeNorm.aquav;
    a.vPrest = Currency(1500);
    a.vAFRMM = Currency(375);
    a.xNavio = QStringLiteral("NAVIO TESTE");
    a.direc = Tdirec::drNorte;
    a.irin = QStringLiteral("PP1234");
    TdetContCollectionItem *cont = a.detCont.New();
    cont->nCont = QStringLiteral("ABCU1234567");
    cont->lacre.New()->nLacre = QStringLiteral("L1");
}

void Ferroviario(TCTe &c)
{
    c.ide.modal = TModal::mdFerroviario;
    TFerrov &f = c.infCTeNorm.ferrov;
    f.tpTraf = TtpTraf::trProprio;
    f.fluxo = QStringLiteral("FLUXO1");
}

void Dutoviario(TCTe &c)
{
    c.ide.modal = TModal::mdDutoviario;
    TDuto &d = c.infCTeNorm.duto;
    // Six decimal places, where a Currency would keep four; the tariff is therefore assigned as a
    // plain floating-point value.
    d.vTar = 0.123456;
    d.dIni = QDateTime(QDate(2024, 12, 1), QTime());
    d.dFim = QDateTime(QDate(2024, 12, 31), QTime());
}

// The service type changes along with the modal here, unlike in the air, water, rail and pipeline
// variants.
void Multimodal(TCTe &c)
{
    c.ide.modal = TModal::mdMultimodal;
    c.ide.tpServ = TtpServ::svVincMultimodal;
    TMultimodal &m = c.infCTeNorm.multimodal;
    m.COTM = QStringLiteral("COTM-1");
    m.xSeg = QStringLiteral("SEGURADORA");
    m.CNPJ = QStringLiteral("11222333000181");
}

// Keeps the road modal and the RNTRC already set, and adds the full-load mark with its vehicle and
// driver. Each call appends one more of both.
void RodoviarioLotacao(TCTe &c)
{
    TRodo &r = c.infCTeNorm.rodo;
    r.lota = Tlota::ltSim;
    TVeicCollectionItem *v = r.veic.New();
    v->RENAVAM = QStringLiteral("123456789");
    v->placa = QStringLiteral("ABC1D23");
    v->tara = 8000;
    v->capKG = 20000;
    v->capM3 = 90;
    v->UF = QStringLiteral("SP");
    TMotoCollectionItem *m = r.moto.New();
    m->xNome = QStringLiteral("MOTORISTA TESTE");
    m->CPF = QStringLiteral("12345678909");
}

} // namespace

// Each row holds a name, the function that applies the variant and a model. The six rows that
// write modal data under infCTeNorm give 57; the rest give 0. AplicarVarianteCTe looks only at the
// name, so callers that care about the model must check it themselves. A new variant needs a row
// here to be reachable by name.
const TVarianteCTe kVariantesCTe[] = {
    {"ICMS20", ICMS20, 0},
    {"ICMS45", ICMS45, 0},
    {"ICMS60", ICMS60, 0},
    {"ICMS90", ICMS90, 0},
    {"ICMSOutraUF", ICMSOutraUF, 0},
    {"ICMSSN", ICMSSN, 0},
    {"PartilhaInterestadual", PartilhaInterestadual, 0},
    {"IBSCBS", IBSCBS, 0},
    {"IBSCBSCompleto", IBSCBSCompleto, 0},
    {"PagamentoVinculado", PagamentoVinculado, 0},
    {"Aereo", Aereo, 57},
    {"Aquaviario", Aquaviario, 57},
    {"Ferroviario", Ferroviario, 57},
    {"Dutoviario", Dutoviario, 57},
    {"Multimodal", Multimodal, 57},
    {"RodoviarioLotacao", RodoviarioLotacao, 57},
};
// Derived from the array, so it follows when rows are added or removed.
const int kQuantidadeVariantesCTe = int(std::size(kVariantesCTe));

// The substitute road CT-e 4.00 with every group of the normal document the reference leaves
// out: cargo units, earlier documents (paper and electronic, and electronic alone), a new
// vehicle, substitution, the global CT-e and the linked multimodal service.
void PrepararCTeGruposNormais(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    cte.ide.tpCTe = TtpCTe::ctSubstituto;
    cte.ide.indGlobalizado = TIndicador::indSim;
    TInfCTeNorm &n = cte.infCTeNorm;
    // Depends on the NF-e that PrepararCTeRodoviario400 has just added; without it there would be
    // no item 0 to extend.
    Unidades(*n.infDoc.infNFe.GetItem(0));
    TEmiDocAntCollectionItem *emi = n.docAnt.emiDocAnt.New();
    emi->CNPJCPF = QStringLiteral("11222333000181");
    emi->IE = QStringLiteral("123456789012");
    emi->UF = QStringLiteral("SP");
    emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR LTDA");
    TIdDocAntCollectionItem *id = emi->idDocAnt.New();
    TIdDocAntPapCollectionItem *pap = id->idDocAntPap.New();
    pap->tpDoc = TtpDocAnterior::da07;
    pap->serie = QStringLiteral("1");
    pap->subser = QStringLiteral("2");
    pap->nDoc = QStringLiteral("4567");
    pap->dEmi = QDateTime(QDate(2024, 12, 1), QTime());
    id->idDocAntEle.New()->chCTe = kChaveGrupos;
    // A second idDocAnt under the same issuer, holding only the electronic document; the first
    // holds both kinds.
    emi->idDocAnt.New()->idDocAntEle.New()->chCTe = kChaveGrupos;
    TVeicNovosCollectionItem *v = n.veicNovos.New();
    v->chassi = QStringLiteral("9BWZZZ377VT004251");
    v->cCor = QStringLiteral("01");
    v->xCor = QStringLiteral("BRANCO");
    v->cMod = QStringLiteral("123456");
    v->vUnit = Currency(85000);
    v->vFrete = Currency(750);
    n.infCteSub.chCte = kChaveGrupos;
    n.infCteSub.indAlteraToma = TIndicador::indSim;
    n.infGlobalizado.xObs = QStringLiteral("CT-E GLOBALIZADO DO DIA");
    n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = kChaveGrupos;
}

// The batch road CT-e 3.00 as a substitute whose taker had a paper invoice, with cargo units
// (qtdRat of two places).
void PrepararCTe300Substituto(TCTe &cte)
{
    // Has to run before the lines below: it creates the NF-e that receives the units, and it
    // resets tpCTe to normal.
    PrepararCTe300(cte);
    cte.ide.tpCTe = TtpCTe::ctSubstituto;
    Unidades(*cte.infCTeNorm.infDoc.infNFe.GetItem(0));
    TInfCteSub &sub = cte.infCTeNorm.infCteSub;
    sub.chCte = kChaveGrupos;
    TRefNF &nf = sub.tomaICMS.refNF;
    nf.CNPJCPF = QStringLiteral("11222333000181");
    nf.mod = QStringLiteral("01");
    nf.serie = 1;
    nf.nro = 123456;
    nf.valor = Currency(1500);
    nf.dEmi = QDateTime(QDate(2024, 12, 1), QTime());
}

// The taxed CT-e OS with referenced documents (a BP-e and a paper one), insurance, a
// substitution and a GTV-e with its components.
void PrepararCTeOSGrupos(TCTe &cte)
{
    PrepararCTeOS(cte);
    // PrepararCTeOS sets no ICMS, so the variant supplies it. It touches only the ICMS group,
    // which leaves the rest of the OS as prepared.
    AplicarVarianteCTe(cte, "ICMS20");
    cte.ide.tpCTe = TtpCTe::ctSubstituto;
    TInfCTeNorm &n = cte.infCTeNorm;
    // Two references of different kinds: this one is given by its key alone, the next by number,
    // series, date and value.
    n.infDocRef.New()->chBPe = kChaveGrupos;
    TinfDocRefCollectionItem *d = n.infDocRef.New();
    d->nDoc = QStringLiteral("N-778");
    d->serie = QStringLiteral("1");
    d->subserie = QStringLiteral("2");
    d->dEmi = QDateTime(QDate(2024, 12, 1), QTime());
    d->vDoc = Currency(200);
    TSegCollectionItem *seg = n.seg.New();
    seg->respSeg = TrespSeg::rsTomadorServico;
    seg->xSeg = QStringLiteral("SEGURADORA");
    seg->nApol = QStringLiteral("AP-1");
    n.infCteSub.chCte = kChaveGrupos;
    TinfGTVeCollectionItem *gtv = n.infGTVe.New();
    gtv->chCTe = kChaveGrupos;
    TinfGTVeCompCollectionItem *comp = gtv->Comp.New();
    comp->tpComp = TtpCompGTVe::cgOutros;
    comp->vComp = Currency(50);
    comp->xComp = QStringLiteral("ESCOLTA");
}

// The substitute simplified CT-e with cargo units on its NF-e.
void PrepararCTeSimpSubstituto(TCTe &cte)
{
    PrepararCTeSimp(cte);
    AplicarVarianteCTe(cte, "ICMS20");
    // Must follow PrepararCTeSimp, which sets the ordinary simplified type.
    cte.ide.tpCTe = TtpCTe::ctSubstCTeSimp;
    Unidades(*cte.det.GetItem(0)->infNFe.GetItem(0));
    cte.infCteSub.chCte = kChaveGrupos;
    cte.infCteSub.indAlteraToma = TIndicador::indSim;
}

// Returns the modal part of a written CT-e together with the schema file that validates it, or an
// empty pair when the XML has no modal part. The version is taken from the full XML because the
// versaoModal attribute sits on infModal, the element around the part.
TParteModal ParteModalCTe(const QString &xml)
{
    static const QRegularExpression versao(QStringLiteral("<infModal versaoModal=\"([^\"]*)\""));
    // The part is expected to open with an XML declaration, since the text kept below starts right
    // after the first closing mark.
    const QString parte = ExtrairModalCTe(xml);
    if (parte.isEmpty())
        return {};
    // Without its declaration, as the tests compare and plant faults in it.
    const QString semDeclaracao = parte.mid(parte.indexOf(QStringLiteral("?>")) + 2);
    return {semDeclaracao,
            ObterArquivoSchemaModal(QString(), xml, versao.match(xml).captured(1).toDouble())};
}

// Applies a variant to a document that is already prepared. Names are compared by content and case
// matters. A name not in the table leaves the document untouched with no error, so a misspelt one
// shows up only in the result.
void AplicarVarianteCTe(TCTe &cte, const char *nome)
{
    for (int i = 0; i < kQuantidadeVariantesCTe; ++i)
        if (QByteArray(kVariantesCTe[i].nome) == nome)
            kVariantesCTe[i].aplicar(cte);
}

// Writes the document and signs it with the test certificate, returning the signed XML. The
// element signed is infCte for every kind of document, while the root name varies and is read from
// the output.
QString EscreverCTeAssinado(TCTe &cte)
{
    TCTeXmlWriter w(cte);
    w.GerarXml();
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(PkiTeste().Pfx);
    ssl.SetSenha(QString::fromLatin1(TTestPki::Senha));
    // Finds the first tag made only of letters, which is the root: the declaration is skipped
    // because a question mark follows its bracket. From <CTe xmlns=...> it captures CTe.
    static const QRegularExpression raiz(QStringLiteral("<([A-Za-z]+)[ >]"));
    const QString elemento = raiz.match(w.Document().SaveToString()).captured(1);
    return ssl.AssinarXml(w.Document(), elemento, QStringLiteral("infCte"));
}

// Writes the document unsigned and returns the XML with the writer's alerts. The callback lets a
// test change the writer's settings, so it has to run before GerarXml. It may be empty; the check
// is needed because calling an empty std::function throws.
TEscritaCTe EscreverCTe(TCTe &cte, const std::function<void(TCTeXmlWriter &)> &ajustar)
{
    TCTeXmlWriter w(cte);
    if (ajustar)
        ajustar(w);
    w.GerarXml();
    // Both are read after GerarXml, which builds the document and may add alerts on the way.
    return {w.Document().SaveToString(), w.ListaDeAlertas()};
}

} // namespace fiscte
