// The reference CT-e documents of the test kit.

#include "documents/cte/tests/CTeReferencia.h"

namespace fiscte {

namespace {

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

void Emitente(TCTe &c)
{
    c.emit.CNPJCPF = QStringLiteral("12345678000195");
    c.emit.IE = QStringLiteral("110.042.490.114");
    c.emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.emit.xFant = QStringLiteral("TRANSTESTE");
    TEnderEmit &e = c.emit.enderEmit;
    e.xLgr = QStringLiteral("RUA DAS CARGAS");
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.CEP = 1001000;
    e.UF = QStringLiteral("SP");
    e.fone = QStringLiteral("(11) 3333-4444");
    c.emit.CRT = TCRTCTe::crtRegimeNormal;
}

void Identificacao(TCTe &c, int mod, double versao)
{
    c.infCte.versao = versao;
    TIde &i = c.ide;
    i.cUF = 35;
    i.cCT = 12345678;
    i.CFOP = 5353;
    i.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    i.mod = mod;
    i.serie = 1;
    i.nCT = 1001;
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
    i.cMunFim = 3509502;
    i.xMunFim = QStringLiteral("CAMPINAS");
    i.UFFim = QStringLiteral("SP");
    i.retira = Tretira::rtNao;
    i.indIEToma = TindIEDest::indIEDest1;
    i.toma03.toma = Ttoma::tmRemetente;
    Emitente(c);
}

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

void Rodoviario(TCTe &c, double versao)
{
    Identificacao(c, 57, versao);
    c.Compl.xObs = QStringLiteral("CARGA PALETIZADA");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    c.rem.IE = QStringLiteral("110.042.490.114");
    c.rem.xNome = QStringLiteral("DISTRIBUIDORA REMETENTE LTDA");
    c.rem.fone = QStringLiteral("1144445555");
    Endereco(c.rem.enderReme, "AVENIDA DO REMETENTE", "200", 3550308, "SAO PAULO", 1002000);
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
    c.infCTeNorm.infDoc.infNFe.New()->chave =
        QStringLiteral("35241211222333000181550010000012341000012345");
    c.infCTeNorm.rodo.RNTRC = QStringLiteral("12345678");
    c.infCTeNorm.rodo.dPrev = QDateTime(QDate(2024, 12, 11), QTime());
    TICMS &icms = c.imp.ICMS;
    icms.SituacaoTributaria = TCSTIcms::cst00;
    icms.ICMS00.CST = TCSTIcms::cst00;
    icms.ICMS00.vBC = Currency(1500);
    icms.ICMS00.pICMS = Currency(12);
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

void PrepararCTe200(TCTe &cte)
{
    Rodoviario(cte, 2.00);
    cte.ide.forPag = TforPag::fpAPagar;
    cte.ide.refCTE = QStringLiteral("CTe35241212345678000195570010000010001123456780");
}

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

void PrepararGTVe(TCTe &cte)
{
    Identificacao(cte, 64, 4.00);
    cte.ide.tpCTe = TtpCTe::ctGTVe;
    cte.ide.tpServ = TtpServ::svGTV;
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
}

TEscritaCTe EscreverCTe(TCTe &cte, const std::function<void(TCTeXmlWriter &)> &ajustar)
{
    TCTeXmlWriter w(cte);
    if (ajustar)
        ajustar(w);
    w.GerarXml();
    return {w.Document().SaveToString(), w.ListaDeAlertas()};
}

} // namespace fiscte
