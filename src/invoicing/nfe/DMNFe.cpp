/*
 * Loads the checked invoices into the NF-e component as complete notes. CarregarNotas gathers the
 * codes and runs one statement that returns a row per item, with the invoice's own columns
 * repeated on each. A loader opens a note when the invoice code changes, adds an item per row, and
 * closes the note with totals, transport, payment and observations. This relies on the rows of an
 * invoice staying together, which the orderings of the statement ensure. The module also holds the
 * company's settings row, applies it to the component and can tell beforehand which setting is
 * missing.
 */
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/ConfiguracaoNFe.h"
#include "invoicing/nfe/PartesNFe.h"
#include "invoicing/nfe/RotinasNFe.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "platform/db/DBTypes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TQueryPreparada.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>

TDMNFe::TDMNFe(QObject *owner)
    : QObject(owner)
    , FisNFe1(new TFisNFe(this))
    , FisNFeDANFeRL1(new TFisNFeDANFeRL(this))
    , QConf(std::make_unique<TQuery>(&dbvux()))
{
    FisNFe1->setObjectName(QStringLiteral("FisNFe1"));
    FisNFeDANFeRL1->setObjectName(QStringLiteral("FisNFeDANFeRL1"));
    FisNFe1->SetDANFE(FisNFeDANFeRL1);
    // The event's bool argument is left as the component passed it.
    FisNFe1->OnGerarLog = [this](const QString &linha, bool &) { FisNFe1GerarLog(linha); };
    FisNFeDANFeRL1->MargemInferior = 0.7;
    FisNFeDANFeRL1->MargemSuperior = 0.7;
    FisNFeDANFeRL1->MargemEsquerda = 0.7;
    FisNFeDANFeRL1->MargemDireita = 0.7;
    QConf->setObjectName(QStringLiteral("QConf"));
    QConf->SQL().SetText(QStringLiteral("select * from conf where confempparcod =:0"));
    QConf->SetCachedUpdates(true);
    // The persistent fields: the company, the columns UsConf writes, the installation folder
    // and the lot-control flag.
    const struct
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        // False leaves the column readable in QConf but out of the insert and update texts.
        bool gravada;
    } campos[] = {
        {"confempparcod", ftInteger, 0, false},
        {"conf_email_smtp", ftString, 254, true},
        {"conf_email_porta_smtp", ftInteger, 0, true},
        {"conf_email_usuario", ftString, 254, true},
        {"conf_email_nome", ftString, 254, true},
        {"conf_email_email", ftString, 254, true},
        {"conf_email_senha", ftString, 254, true},
        {"conf_email_usa_aut", ftString, 1, true},
        {"conf_email_usa_ssl", ftString, 1, true},
        {"conf_email_titulo", ftString, 254, true},
        {"conf_cert_num_serie", ftString, 254, true},
        {"conf_arq_logo", ftString, 254, true},
        {"conf_dir_arq_xml", ftString, 254, true},
        {"conf_dir_arq_pdf", ftString, 254, true},
        {"conf_nfe_consulta_auto", ftString, 1, true},
        {"conf_nfe_intervalo", ftString, 5, true},
        {"conf_danfe_lay", ftInteger, 0, true},
        {"conf_nfe_uf", ftString, 2, true},
        {"conf_nfe_ordem_default", ftInteger, 0, true},
        {"conf_nfe_cof_ref_prod", ftString, 254, true},
        {"conf_grava_xml_bd", ftString, 1, true},
        {"confdirinst", ftString, 100, false},
        {"conf_usa_controledelote", ftString, 1, false},
    };
    QStringList colunas, valores, atribuicoes;
    for (const auto &c : campos) {
        const QString nome = QString::fromLatin1(c.nome);
        QConf->AddField(nome, c.tipo, c.tamanho);
        // The field has already been created above; only the write statements skip it.
        // confempparcod is skipped as well, because the insert names it by hand and the update
        // uses it as its key.
        if (!c.gravada)
            continue;
        colunas << nome;
        valores << u':' + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    UsConf = new TUpdateSQL(this);
    UsConf->setObjectName(QStringLiteral("UsConf"));
    UsConf->InsertSQL().SetText(
        QStringLiteral("insert into conf (confempparcod, %1) values "
                       "(:confempparcod, %2)")
            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    UsConf->ModifySQL().SetText(QStringLiteral("update conf set %1 where confempparcod = "
                                               ":OLD_confempparcod")
                                    .arg(atribuicoes.join(QStringLiteral(", "))));
    UsConf->DeleteSQL().SetText(
        QStringLiteral("delete from conf where confempparcod = :OLD_confempparcod"));
    QConf->SetUpdateObject(UsConf);
    dsConf = new TDataSource(this);
    dsConf->setObjectName(QStringLiteral("dsConf"));
    dsConf->SetDataSet(QConf.get());
    // The e-mail text is not among the fields declared above, so it is saved by a statement of its
    // own after each post.
    QConf->AfterPost = {this, [this](TDataSet &d) { QConfAfterPost(d); }};
    // This comes last because it opens QConf and fills both components, which must be fully wired
    // by then.
    CarregarConfiguracao();
}

TDMNFe::~TDMNFe()
{
    // The data source and the update object (children) go after QConf is gone otherwise.
    delete dsConf;
    // UsConf outlives the query here: the remaining children are deleted by QObject's destructor,
    // after this body.
    QConf.reset();
}

// The .ini takes the executable's name without its last extension: "abc.exe" gives "abc.ini" and
// "abc.v2.exe" gives "abc.v2.ini", both in the program folder. The fixed name serves only when the
// application path yields none.
QString TDMNFe::ArquivoIni()
{
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (nome.isEmpty())
        nome = QStringLiteral("orvalek");
    return ProgramFile(nome + QStringLiteral(".ini"));
}

void TDMNFe::CarregarConfiguracao()
{
    QConf->Close();
    QConf->Params().SetValues(Variant(Sessao.CodigoEmpresa));
    QConf->Open();
    // Held in a member because QConfAfterPost writes it back after each post. Whatever textoEmail_
    // holds then is what gets stored, so it has to be reloaded together with the row when the
    // company changes.
    textoEmail_ = RetornaValorSQL(QStringLiteral("select conf_email_text from conf where "
                                                 "confempparcod =:0"),
                                  Sessao.CodigoEmpresa)
                      .AsString();
    // A code of the .ini the component does not know is shown and the load goes on.
    const TIniNFe ini = AplicaConfiguracaoNFe(
        *FisNFe1, *FisNFeDANFeRL1, *QConf, [](const QString &texto) { MostraMensagem(texto, 4); });
    orientacao_ = ini.Orientacao;
    formaEmissao_ = ini.FormaEmissao;
    numCopias_ = ini.NumeroCopias;
    // This is the .ini's index, not the component's code. Any value other than 0 makes the loader
    // put the fixed test recipient in the notes.
    ambiente_ = ini.Ambiente;
}

// Returns the first problem as a text ready for the user, or an empty string when none is found.
// The order is installation folder, XML folder, certificate and service addresses, so a later
// problem shows only after the earlier ones are solved. Exceptions from loading the certificate or
// looking up the address are turned into texts and do not leave the method.
QString TDMNFe::FalhaConfiguracao()
{
    const auto coluna = [this](const char *nome) {
        return QConf->FieldByName(QString::fromLatin1(nome)).AsString().trimmed();
    };
    const QString tela = QStringLiteral("Configurações do Sistema");
    // Gives an empty string when the column names an existing directory. Otherwise the text tells
    // an unset column from a path that does not exist, and a path that leads to a plain file
    // counts as not existing.
    const auto pasta = [&](const char *nome, const QString &rotulo, const QString &onde) {
        const QString valor = coluna(nome);
        if (!valor.isEmpty() && QFileInfo(valor).isDir())
            return QString();
        return (valor.isEmpty() ? QStringLiteral("Configuração da NF-e incompleta: \"%1\" (%2) "
                                                 "não está definido.")
                                      .arg(rotulo, QString::fromLatin1(nome))
                                : QStringLiteral("Configuração da NF-e incompleta: o diretório "
                                                 "\"%1\" de \"%2\" (%3) não existe.")
                                      .arg(valor, rotulo, QString::fromLatin1(nome))) +
               QStringLiteral(" Defina-o na tela ") + tela + onde + u'.';
    };
    QString falha = pasta("confdirinst", QStringLiteral("Diretório de Instalação"),
                          QStringLiteral(", aba \"Configurações\", grupo \"Instalação\""));
    if (falha.isEmpty())
        falha = pasta("conf_dir_arq_xml", QStringLiteral("Diretório dos XML da NF-e"),
                      QStringLiteral(", aba \"Notas Fiscais - Saída\", grupo \"NF-e\""));
    if (!falha.isEmpty())
        return falha;

    TConfiguracoesNFe &conf = FisNFe1->Configuracoes();
    const TCertificadosConf &cert = conf.Certificados();
    // One source is enough. They are read from the component and not from `conf`, so an ArquivoPFX
    // given in the .ini satisfies the test even with conf_cert_num_serie empty.
    if (cert.URLPFX().isEmpty() && cert.DadosPFX().isEmpty() && cert.ArquivoPFX().isEmpty() &&
        cert.NumeroSerie().isEmpty())
        return QStringLiteral("Configuração da NF-e incompleta: o certificado digital da empresa "
                              "não está definido. Informe o \"Certificado (número de série)\" "
                              "(conf_cert_num_serie) na tela ") +
               tela +
               QStringLiteral(", aba \"Notas Fiscais - Saída\", grupo \"NF-e\", ou o arquivo "
                              "do certificado (ArquivoPFX e Senha da seção [Certificado]) em ") +
               ArquivoIni() + u'.';
    // Being named is not enough: the certificate is loaded now, and whatever that throws becomes
    // the returned text.
    try {
        FisNFe1->SSL().CarregarCertificadoSeNecessario();
    } catch (const std::exception &e) {
        return QStringLiteral("Certificado digital da NF-e: ") + MensagemExcecao(e) +
               QStringLiteral(" Confira o certificado (ArquivoPFX e Senha da seção "
                              "[Certificado]) em ") +
               ArquivoIni() + u'.';
    }

    // State and environment are read back from the component, so the address looked up is the one
    // for the settings in force, including those that stayed as they were after a refused index.
    const QString uf = conf.WebServices().UF();
    const TFisTipoAmbiente ambiente = conf.WebServices().Ambiente();
    QString url;
    // A lookup that throws counts as an address not defined, so both cases end in the same message
    // below.
    try {
        url = FisNFe1->LerURLDeParams(QStringLiteral("NFe"), uf, ambiente,
                                      QStringLiteral("NfeAutorizacao"), 4.00);
    } catch (const std::exception &) {
        url.clear();
    }
    if (url.isEmpty())
        return QStringLiteral("Configuração da NF-e incompleta: os endereços dos serviços da "
                              "autoridade fiscal (NfeAutorizacao de %1, ambiente de %2) não "
                              "estão definidos. Informe-os no arquivo %3.")
            .arg(uf,
                 ambiente == TFisTipoAmbiente::taProducao ? QStringLiteral("produção")
                                                          : QStringLiteral("homologação"),
                 conf.Arquivos().IniServicos());
    return QString();
}

// Writes to the table directly, apart from the changes that QConf keeps in its cache.
void TDMNFe::QConfAfterPost(TDataSet &)
{
    ExecutaSQL(QStringLiteral("update conf set conf_email_text = :0 where confempparcod = :1"),
               VarArrayOf({textoEmail_, Sessao.CodigoEmpresa}));
}

// The screen is borrowed, never deleted here, and a null pointer disconnects it. A positive
// EsperaDefinirTelaMs makes the calling thread sleep once before and once after the change; 0 or
// less skips both pauses.
void TDMNFe::DefinirTela(IObserverNFE *tela)
{
    if (EsperaDefinirTelaMs > 0)
        QThread::msleep(EsperaDefinirTelaMs);
    tela_ = tela;
    if (EsperaDefinirTelaMs > 0)
        QThread::msleep(EsperaDefinirTelaMs);
}

// Lines that arrive while no screen is connected are dropped.
void TDMNFe::FisNFe1GerarLog(const QString &linha)
{
    if (tela_)
        tela_->RegistrarLog(linha);
}

// The invoice statement ----------------------------------------------------------------------

QString TDMNFe::TextoSQLNotas(bool mostraDescontoItens, int ordem)
{
    // The CSTs whose values the statement carries; any other code carries 0.
    const QString proprio = QStringLiteral("('00','10','20','51','70')");
    // Used only for icms_modBC, where these codes give 9 and codes in neither list give 999.
    // Icms() hands on only 1 and 3, so both stand for no base type.
    const QString semValor = QStringLiteral("('30','40','41','50','60','90')");
    const QString comST = QStringLiteral("('10','30','70')");
    // Separates known codes from unknown ones in icms_modBCST: 4 or 5 with substitution, 99 for
    // the other listed codes, 999 for the rest. Icms() acts on 4 and 5 only.
    const QString listados = QStringLiteral("('00','10','20','30','40','41','50','51','60','70',"
                                            "'90')");
    // The loader asks for these columns by their alias, so renaming one here also means changing
    // the text in TCarregamentoNotasNFe. Parameter :0 is the company and :1 the invoice codes as
    // the text of an integer array, such as "{10,12}".
    QStringList s;
    s << QStringLiteral("select nf.nfcod,")
      << QStringLiteral(" cast(cast(nf.nfempparcod as text)||cast(nf.nfparcod as text)||"
                        "cast(nf.nfnum as text)||cast(nf.nfserie as text) as varchar(20)) as cNF,")
      << QStringLiteral(" nf.nfdevolnfcod,")
      << QStringLiteral(" round(coalesce(nf.nfvl,0),2) as vNF,")
      << QStringLiteral(" round(coalesce(nfi.nfivloutrasdesp,0),2) as vOutro,")
      << QStringLiteral(" opnf.opnfdes as natOp, opnf.opnfcpr, opnf.opnftopnfcod, opnf.opnfesp,")
      << QStringLiteral(" case when opnf.opnftopnfcod = 'DF' then 'S' else 'N' end as "
                        "ehDevolucaoFornecedor,")
      << QStringLiteral(" 2 as indPag, nf.nfserie as serie, nf.nfnum as nNF,")
      << QStringLiteral(" nf.nfdtemi as dEmi, nf.nfdtsai as dSaiEnt, nf.nfhrsai as hSaiEnt,")
      << QStringLiteral(" case when opnf.opnfnat = 'E' then 0 else 1 end as tpNF,")
      << QStringLiteral(" nf.nftccod, tcn.tctipo as nf_tctipo, tcn.tcdes as nf_tcdes,")
      << TextoSQLColunasPartes()
      // Item.
      << QStringLiteral(" nfi.nfiseq, nfi.nfiprocod as cProd_cod, pro.proref as cProd_ref,")
      << QStringLiteral(" pro.prodes||' '||coalesce(uve.uvedes,'') as xProd,")
      << QStringLiteral(" cast(pro.proncm as varchar(8)) as proncm,")
      << QStringLiteral(" cast(uve.uvecodbar as text) as cEAN,")
      << QStringLiteral(" nfi.nficfopcod as CFOP, nfi.nfiuveun as uCom,")
      << QStringLiteral(" round(cast(coalesce(nfi.nfiqtde,0) as numeric),4) as qCom,");
    // With discounts shown, price and total go out at list value and the difference becomes vDesc.
    // Quantity 3, list price 10 and sold value 27 give d = 3: vUnCom 10, vProd 30, vDesc 3. Sold
    // for 33, above the list, d is -3: vUnCom becomes 33/3 = 11, vProd 33, and vDesc falls back on
    // the stored nfivdesc.
    if (mostraDescontoItens) {
        // d = list value of the quantity - sold value.
        const QString d = QStringLiteral("(coalesce(nfi.nfivv,nfi.nfivlunit,0)*"
                                         "cast(coalesce(nfi.nfiqtde,0) as numeric)-"
                                         "coalesce(nfi.nfivt,0))");
        // The nullif keeps a quantity of 0 from stopping the statement with a division by zero;
        // the unit price is null in that case.
        s << QStringLiteral(" case when round(%1,4) > 0 then round(coalesce(nfi.nfivv,"
                            "nfi.nfivlunit,0),4) else round(coalesce(nfi.nfivt,0)/"
                            "nullif(cast(nfi.nfiqtde as numeric),0),4) end as vUnCom,")
                 .arg(d)
          << QStringLiteral(" case when round(%1,2) > 0 then round(coalesce(nfi.nfivv,"
                            "nfi.nfivlunit,0)*cast(coalesce(nfi.nfiqtde,0) as numeric),2) "
                            "else round(coalesce(nfi.nfivt,0),2) end as vProd,")
                 .arg(d)
          << QStringLiteral(" case when %1 > 0 then round(%1,2) when %1 < 0 then "
                            "coalesce(nfi.nfivdesc,0) else 0 end as vDesc,")
                 .arg(d);
    } else {
        // Here the stored unit price, line value and discount go out as they are, only rounded;
        // the list price nfivv takes no part.
        s << QStringLiteral(" round(coalesce(nfi.nfivlunit,0),4) as vUnCom,")
          << QStringLiteral(" round(coalesce(nfi.nfivl,0),2) as vProd,")
          << QStringLiteral(" round(coalesce(nfi.nfivldesc,0),2) as vDesc,");
    }
    // The stored code holds the origin in its first character and the CST in the next two: "120"
    // gives origin 1, CST "20" and group 20, and "041" gives origin 0, CST "41" and group 40. A
    // first character that is no digit counts as origin 0. A CST that is no number gets group -1,
    // for which Icms() has no case.
    s << QStringLiteral(" case when substr(x.cstcompleto,1,1) ~ '^[0-9]$' then "
                        "cast(substr(x.cstcompleto,1,1) as integer) else 0 end as icms_orig,")
      << QStringLiteral(" x.cst as icms_CST,")
      << QStringLiteral(" case when x.cst in ('40','41','50') then 40 when x.cst ~ '^[0-9]+$' "
                        "then cast(x.cst as integer) else -1 end as icms_CST_Grupo,")
      << QStringLiteral(" case when x.cst in %1 then case when coalesce(nfi.nfivlpautaicms,0) > "
                        "0 then 1 else 3 end when x.cst in %2 then 9 else 999 end as icms_modBC,")
             .arg(proprio, semValor)
      << QStringLiteral(" round(cast(case when x.cst in ('20','51','70') then "
                        "coalesce(nfi.nfipercredbcicms,0) else 0 end as numeric),4) as "
                        "icms_pRedBC,")
      << QStringLiteral(" round(case when x.cst in %1 then coalesce(nfi.nfibcicms,0) else 0 end"
                        ",2) as icms_vBC,")
             .arg(proprio)
      << QStringLiteral(" round(cast(case when x.cst in %1 then coalesce(nfi.nfialiqicms,0) "
                        "else 0 end as numeric),2) as icms_pICMS,")
             .arg(proprio)
      << QStringLiteral(" round(case when x.cst in %1 then coalesce(nfi.nfivlicms,0) else 0 end"
                        ",2) as icms_vICMS,")
             .arg(proprio)
      << QStringLiteral(" case when x.cst in %1 then case when "
                        "coalesce(nfi.nfivlpautaicmsst,0) > 0 then 5 else 4 end when x.cst in "
                        "%2 then 99 else 999 end as icms_modBCST,")
             .arg(comST, listados)
      << QStringLiteral(" 0 as icms_pMVAST,")
      << QStringLiteral(" round(cast(case when x.cst in %1 and nfi.nfipercredbcicmsst > 0 then "
                        "nfi.nfipercredbcicmsst else 0 end as numeric),2) as icms_pRedBCST,")
             .arg(comST)
      << QStringLiteral(" round(case when x.cst in %1 and nfi.nfibcicmsst > 0 then "
                        "nfi.nfibcicmsst else 0 end,2) as icms_vBCST,")
             .arg(comST)
      << QStringLiteral(" round(cast(case when x.cst in %1 and nfi.nfialiqicmsst > 0 then "
                        "nfi.nfialiqicmsst else 0 end as numeric),2) as icms_pICMSST,")
             .arg(comST)
      << QStringLiteral(" round(case when x.cst in %1 and nfi.nfivlicmsst > 0 then "
                        "nfi.nfivlicmsst else 0 end,2) as icms_vICMSST,")
             .arg(comST)
      << QStringLiteral(" nfi.nficsosncod as CSOSN, coalesce(nfi.nfialiqcredsn,0) as "
                        "icms_pCredSN, coalesce(nfi.nfivlcredicmssn,0) as icms_vCredICMSSN,")
      << QStringLiteral(" '50' as ipi_CST, round(coalesce(nfi.nfivl,0),2) as ipi_vBC,"
                        " round(cast(coalesce(nfi.nfialiqipi,0) as numeric),2) as ipi_pIPI,"
                        " round(coalesce(nfi.nfivlipi,0),2) as ipi_vIPI,")
      << QStringLiteral(" case when x.cpc in ('01','02') then 'Aliq' when x.cpc = '03' then "
                        "'Qtde' when x.cpc in ('04','05','06','07','08','09') then 'NT' else '' "
                        "end as pis_PIS_Grupo,")
      << QStringLiteral(" case when x.cpc in ('01','02') then 'Aliq' when x.cpc = '03' then "
                        "'Qtde' when x.cpc in ('04','05','06','07','08','09') then 'NT' else '' "
                        "end as cofins_COFINS_Grupo,")
      << QStringLiteral(" x.cpc as pis_CST, x.cpc as cofins_CST,")
      << QStringLiteral(" round(case when x.cpc in ('01','02') then coalesce(nfi.nfivl,0) else "
                        "0 end,2) as pis_vBC,")
      << QStringLiteral(" round(cast(case when x.cpc in ('01','02') then "
                        "coalesce(nfi.nfialiqpis,0) else 0 end as numeric),2) as pis_pPIS,")
      << QStringLiteral(" round(cast(case when x.cpc = '03' then coalesce(nfi.nfiqtde,0) else 0 "
                        "end as numeric),4) as pis_qBCProd,")
      << QStringLiteral(" round(case when x.cpc = '03' then coalesce(nfi.nfivlpautapis,0) else 0 "
                        "end,4) as pis_vAliqProd,")
      << QStringLiteral(" round(coalesce(nfi.nfivlpis,0),2) as pis_vPIS,")
      << QStringLiteral(" round(case when x.cpc in ('01','02') then coalesce(nfi.nfivl,0) else "
                        "0 end,2) as cofins_vBC,")
      << QStringLiteral(" round(cast(case when x.cpc in ('01','02') then "
                        "coalesce(nfi.nfialiqcofins,0) else 0 end as numeric),2) as "
                        "cofins_pCOFINS,")
      << QStringLiteral(" round(cast(case when x.cpc = '03' then coalesce(nfi.nfiqtde,0) else 0 "
                        "end as numeric),4) as cofins_qBCProd,")
      << QStringLiteral(" round(case when x.cpc = '03' then coalesce(nfi.nfivlpautacofins,0) "
                        "else 0 end,4) as cofins_vAliqProd,")
      << QStringLiteral(" round(coalesce(nfi.nfivlcofins,0),2) as cofins_vCOFINS,")
      // Freight: both encodings the invoice writers store ("C"/"F" and the layout's codes).
      << QStringLiteral(" case upper(coalesce(nf.nftipofrete,'')) when 'C' then 0 when '0' then "
                        "0 when 'F' then 1 when '1' then 1 when '2' then 2 when '9' then 9 else 1 "
                        "end as modFrete,")
      << QStringLiteral(" coalesce(nullif(transp_par.parcnpjcpf,''),'0') as transp_CNPJ,"
                        " coalesce(nullif(transp_par.parierg,''),'0') as transp_IE,"
                        " coalesce(nullif(transp_par.pardes,''),'.') as transp_xNome,"
                        " coalesce(nullif(transp_par.parrua,''),'.') as transp_xEnder,"
                        " coalesce(nullif(transp_mun.mundes,''),'.') as transp_xMun,"
                        " coalesce(nullif(transp_uf.ufsigla,''),'.') as transp_UF,")
      << QStringLiteral(" coalesce(nullif(mot_par.parcnpjcpf,''),'0') as mot_CPF,"
                        " coalesce(nullif(mot_par.pardes,''),'.') as mot_xNome,")
      << QStringLiteral(" vei.veiplaca as vei_placa, vei.veiufplaca as vei_UF, vei.vei_rntc,")
      << QStringLiteral(" case when coalesce(nf.nfpesobruto,0) = 0 then "
                        "coalesce(uve.uvepesobruto,0) else round(cast(nf.nfpesobruto as numeric)"
                        ",2) end as nfpesobruto,")
      << QStringLiteral(" case when coalesce(nf.nfpesoliq,0) = 0 then coalesce(uve.uvepesoliq,0)"
                        " else round(cast(nf.nfpesoliq as numeric),2) end as nfpesoliq,")
      << QStringLiteral(" round(cast(coalesce(nf.nfpesobruto,0) as numeric),2) as "
                        "nf_pesobruto_nota,")
      << QStringLiteral(" round(cast(coalesce(nf.nfpesoliq,0) as numeric),2) as "
                        "nf_pesoliq_nota,")
      << QStringLiteral(" cast(round(cast(case when coalesce(nf.nfnumvol,0) <> 0 then "
                        "nf.nfnumvol when coalesce(nf.nfvol,0) <> 0 then nf.nfvol else 1 end as "
                        "numeric)) as integer) as nfvol,")
      << QStringLiteral(" cast(round(cast(case when coalesce(nf.nfnumvol,0) <> 0 then "
                        "nf.nfnumvol when coalesce(nf.nfvol,0) <> 0 then nf.nfvol else 0 end as "
                        "numeric)) as integer) as nf_vol_nota,")
      << QStringLiteral(" coalesce(nf.nfcarcod,0) as carregamento, coalesce(pv.pvcod,0) as "
                        "pvcod,")
      << QStringLiteral(" coalesce(rca_par.pardes,'.') as rcades,"
                        " coalesce(nullif(trim(rca_par.parcel),''),'.') as rcacel,")
      << QStringLiteral(" coalesce(nullif(trim(pv.pvpedcli),''),'0') as pedcli,")
      << QStringLiteral(" coalesce(nullif(trim(nf.nfobs),''),'.') as nfobs,")
      << QStringLiteral(" coalesce(plpg.plpgdes,'.') as plano,")
      << QStringLiteral(" 0 as nf_freteret_valor, 0 as nf_freteret_icms, 0 as nf_freteret_cod,")
      << QStringLiteral(" round(coalesce(nfi.nfivlfrete,0),2) as frete_vFrete")
      << QStringLiteral("from nf")
      << QStringLiteral("join opnf on opnf.opnfcod = nf.nfopnfcod")
      // The items of each invoice read by its key (a planner meeting a company with a long
      // history would otherwise scan every item of it).
      << QStringLiteral("cross join lateral (select * from nfi where nfi.nfinfcod = nf.nfcod "
                        "offset 0) nfi")
      << QStringLiteral("join pro on pro.procod = nfi.nfiprocod")
      << QStringLiteral("left join uve on uve.uveprocod = nfi.nfiprocod and uve.uvecod = "
                        "nfi.nfiuvecod")
      << QStringLiteral("left join plpg on plpg.plpgcod = nf.nfplpgcod")
      << TextoSQLJuncoesPartes(QStringLiteral("nf.nfempparcod"), QStringLiteral("nf.nfparcod"))
      << QStringLiteral("left join par transp_par on transp_par.parcod = nf.nftranspcod")
      << QStringLiteral("left join mun transp_mun on transp_mun.muncod = transp_par.parmuncod")
      << QStringLiteral("left join uf transp_uf on transp_uf.ufsigla = transp_mun.munufsigla")
      << QStringLiteral("left join par mot_par on mot_par.parcod = nf.nfmotparcod")
      << QStringLiteral("left join vei on vei.veicod = nf.nfveicod")
      << QStringLiteral("left join pv on pv.pvcod = nf.nfpvcod and pv.pvempparcod = "
                        "nf.nfempparcod")
      << QStringLiteral("left join par rca_par on rca_par.parcod = pv.pvrcaparcod")
      << QStringLiteral("left join tc tcn on tcn.tccod = nf.nftccod")
      << QStringLiteral("cross join lateral (select coalesce(nfi.nficstcod,'') as cstcompleto,"
                        " substr(coalesce(nfi.nficstcod,''),2,2) as cst,"
                        " coalesce(nfi.nficstpiscofinscod,'') as cpc) x")
      << QStringLiteral("where nf.nfempparcod = :0 and nf.nfcod = any(cast(:1 as integer[]))"
                        " and nf.nfcod > 0")
      << QStringLiteral(" and opnf.opnfsta in ('C','GC') and coalesce(opnf.opnftopnfcod,'') <> "
                        "'AJ' and nf.nftipoemissao = 'P'")
      << QStringLiteral(" and (opnf.opnfesp = 'NF' or (opnf.opnfesp = 'CF' and "
                        "coalesce(nf.nf_numserieecf,'') = ''))");
    // Every order keeps the rows of one invoice together (two invoices may share a number).
    switch (ordem) {
    // By product code, which is also the order CarregarNotas asks for when conf_nfe_ordem_default
    // is null. As in the other orders, nfiseq comes last so that the same product sold on two
    // lines keeps a fixed sequence.
    case 0:
        s << QStringLiteral("order by nf.nfnum, nf.nfcod, cProd_cod, nfi.nfiseq");
        break;
    case 1:
        s << QStringLiteral("order by nf.nfnum, nf.nfcod, xProd, nfi.nfiseq");
        break;
    case 2:
        s << QStringLiteral("order by nf.nfnum, nf.nfcod, cProd_ref, nfi.nfiseq");
        break;
    case 3:
        s << QStringLiteral("order by nf.nfnum, nf.nfcod, CFOP, nfi.nfiseq");
        break;
    default:
        // Any other number lists the items in their own sequence within the invoice.
        s << QStringLiteral("order by nf.nfnum, nf.nfcod, nfi.nfiseq");
        break;
    }
    return s.join(QLatin1Char('\n'));
}

// These columns refer to the aliases emi_par, emi_mun, emi_uf, dest_par, dest_mun, dest_uf and
// cli, so a statement that uses them must also take TextoSQLJuncoesPartes. The text ends in a
// comma because the caller continues the select list after it.
QString TDMNFe::TextoSQLColunasPartes()
{
    // A blank street number comes out as "." for the emitter and "*" for the recipient. For a
    // client, dest_IE is cli_ie_ent even when that is null; the party's own registration serves
    // only parties without a `cli` row.
    QStringList s;
    s << QStringLiteral(" emi_par.parcnpjcpf as emi_CNPJ, emi_par.pardes as emi_xNome,"
                        " emi_par.parfan as emi_xFant, emi_par.parrua as emi_xLgr,"
                        " emi_par.parbai as emi_xBairro, emi_par.parcep as emi_CEP,"
                        " emi_par.parfone as emi_fone, emi_par.pardddfone as emi_dddfone,"
                        " emi_par.parierg as emi_IE,"
                        " coalesce(nullif(trim(emi_par.parnro), ''), '.') as emi_nro,"
                        " '.' as emi_xCpl,")
      << QStringLiteral(" emi_mun.muncod as emi_cMun, emi_mun.mundes as emi_xMun,"
                        " emi_uf.ufsigla as emi_UF, emi_uf.ufcodibge as emi_cUF,"
                        " 1058 as emi_cPais, 'BRASIL' as emi_xPais,")
      << QStringLiteral(" dest_par.parcnpjcpf as dest_CNPJ, dest_par.parfan as dest_xFant,"
                        " dest_par.parcod as dest_xParcod, dest_par.parrua as dest_xLgr,"
                        " dest_par.parbai as dest_xBairro, dest_par.parcep as dest_CEP,"
                        " dest_par.parfone as dest_fone, dest_par.pardddfone as dest_dddfone,")
      << QStringLiteral(" cast(dest_par.pardes as varchar(60)) as dest_xNome,"
                        " cast(dest_par.paremail as varchar(60)) as dest_email,"
                        " coalesce(nullif(trim(dest_par.parnro), ''), '*') as dest_nro,"
                        " '*' as dest_xCpl,")
      << QStringLiteral(" dest_mun.muncod as dest_cMun, dest_mun.mundes as dest_xMun,"
                        " dest_uf.ufsigla as dest_UF, dest_uf.ufcodibge as dest_cUF,"
                        " 1058 as dest_cPais, 'BRASIL' as dest_xPais,")
      << QStringLiteral(" case when cli.cliparcod is null then dest_par.parierg else "
                        "cli.cli_ie_ent end as dest_IE,");
    return s.join(QLatin1Char('\n'));
}

QString TDMNFe::TextoSQLJuncoesPartes(const QString &empresa, const QString &parceiro)
{
    // The recipient's municipality and state registration: a client's delivery ones, else the
    // party's own.
    QStringList s;
    // Both arguments are SQL expressions placed in the text, such as nf.nfempparcod, not values.
    // The joins on `par` are inner, so a row without emitter or recipient disappears, while a
    // missing municipality or state only leaves its columns null.
    s << QStringLiteral("join par emi_par on emi_par.parcod = ") + empresa
      << QStringLiteral("left join mun emi_mun on emi_mun.muncod = emi_par.parmuncod")
      << QStringLiteral("left join uf emi_uf on emi_uf.ufsigla = emi_mun.munufsigla")
      << QStringLiteral("join par dest_par on dest_par.parcod = ") + parceiro
      << QStringLiteral("left join cli on cli.cliparcod = ") + parceiro
      << QStringLiteral("left join mun dest_mun on dest_mun.muncod = case when cli.cliparcod is "
                        "null then dest_par.parmuncod else coalesce(cli.climuncodent, "
                        "dest_par.parmuncod) end")
      << QStringLiteral("left join uf dest_uf on dest_uf.ufsigla = dest_mun.munufsigla");
    return s.join(QLatin1Char('\n'));
}

// Titles are matched by their invoice code, the same column on which LerParcelas() keys its map.
QString TDMNFe::TextoSQLParcelas()
{
    return TextoSQLParcelasPor(QStringLiteral("cprnfcod"));
}

// `coluna` is pasted into the select, the condition and the order, so it must be a column name of
// `cpr` and never text typed by a user. Parameter :0 is an array text of codes and :1 the company.
// Document 123 with instalment 2 gives the number "123/2".
QString TDMNFe::TextoSQLParcelasPor(const QString &coluna)
{
    // The instalments read by each title's key, never by a scan of the company's history.
    return QStringLiteral("select cpr.%1, cpr.cprdocnum||'/'||p.cprpgcod as numero, "
                          "p.cprpgdvenc, p.cprpgv, case when p.cprpgtccod >= 1 then "
                          "coalesce(tc.tcdes, '.') else '.' end as tcdes from cpr cross join "
                          "lateral (select * from cprpg where cprpg.cprpgcprempparcod = "
                          "cpr.cprempparcod and cprpg.cprpgcprcod = cpr.cprcod offset 0) p left "
                          "join tc on tc.tccod = p.cprpgtccod where cpr.%1 = any(cast(:0 as "
                          "integer[])) and cpr.cprempparcod =:1 order by cpr.%1, "
                          "p.cprpgdvenc, p.cprpgcod")
        .arg(coluna);
}

// Building the notes ---------------------------------------------------------------------------

namespace {

// Not empty, not "." and not "0": the test of every observation's deciding value.
bool ValorInformadoObs(const QString &v)
{
    // The statement fills absent values with "." or "0", so these mean that there is nothing to
    // print. The comparison is by text: " 0 " is refused after the trim, while "00" passes.
    const QString t = v.trimmed();
    return !t.isEmpty() && t != u"." && t != u"0";
}

// Empty or non-numeric text gives 0, so an unset conf_nfe_cof_ref_prod selects the product's code
// and not its reference.
int InteiroDoTexto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// One pass over the statement's rows: the running state of the note being built.
class TCarregamentoNotasNFe
{
public:
    // Keeps references to the module and to the list of codes, so both must outlive the loader.
    // The company's settings are read once here and hold for all the notes of the load; QConf must
    // be open by then.
    TCarregamentoNotasNFe(TDMNFe &dm, QList<int> &nfcods, int ambiente, TFisTipoEmissao tpEmis,
                          const QDateTime &dhCont, const QString &justificativa)
        : dm_(dm)
        , nfcods_(nfcods)
        , ambiente_(ambiente)
        , tpEmis_(tpEmis)
        , dhCont_(dhCont)
        , justificativa_(justificativa)
    {
        crt_ = RetornaValorSQL(QStringLiteral("select emp_crt from emp where empparcod =:0"),
                               Sessao.CodigoEmpresa)
                   .AsString()
                   .trimmed();
        bool ok = false;
        // The typed value falls back to crt3 for the emitter, while crt_ keeps the text as read
        // because Icms() decides by it. An empty text is treated there like "3".
        crtTipo_ = ConverteStrParaCRT(ok, crt_);
        if (!ok)
            crtTipo_ = TCRT::crt3;
        TQuery &conf = *dm.QConf;
        refProduto_ =
            InteiroDoTexto(conf.FieldByName(QStringLiteral("conf_nfe_cof_ref_prod")).AsString());
        // Read by Observacoes(): 7 prints nothing but the invoice's observation, and 4 and 5 leave
        // out the driver's CPF.
        layoutDANFE_ = conf.FieldByName(QStringLiteral("conf_danfe_lay")).AsInteger();
    }

    // Closes the open note before it opens the next. Rows of invoices 10, 10 and 12 run Cabecalho,
    // Item, Item, Completar, Cabecalho, Item. The last note is still open after the last row,
    // since no change of code follows it.
    void Linha(TQuery &q)
    {
        const int nfcod = Int(q, "nfcod");
        if (nfcod != nfcodAtual_) {
            if (nota_)
                Completar();
            Cabecalho(q);
            nfcodAtual_ = nfcod;
        }
        Item(q);
    }

    // Has to be called after the last row; without it the last note keeps its items but gets no
    // totals, transport, payment or observations. With no row read it does nothing.
    void Fim()
    {
        if (nota_)
            Completar();
    }

    int Notas() const { return notas_; }

private:
    // The statement's fields, found by name once per call site (the statement has about 150
    // columns and every row reads most of them).
    TField &Campo(TQuery &q, const char *campo) const
    {
        // The cached pointers belong to one query, so a different query empties the map before the
        // first lookup.
        if (&q != consultaCampos_) {
            campos_.clear();
            consultaCampos_ = &q;
        }
        // The key is the address of the name, not its text. The same literal used in two places
        // may take two entries, which costs one extra lookup and leads to the same field. A name
        // built in a temporary buffer must not be passed, because its address could later hold
        // another name.
        TField *&f = campos_[campo];
        if (!f)
            f = &q.FieldByName(QString::fromLatin1(campo));
        return *f;
    }
    QString Txt(TQuery &q, const char *campo) const { return Campo(q, campo).AsString(); }
    double Num(TQuery &q, const char *campo) const { return Campo(q, campo).AsFloat(); }
    int Int(TQuery &q, const char *campo) const { return Campo(q, campo).AsInteger(); }

    struct TParcela
    {
        QString numero;
        QDateTime vencimento;
        double valor = 0;
        // The name of the instalment's collection type, or "." when it has none.
        QString descricaoCobranca;
    };

public:
    // The instalments of all the invoices, read once, by the titles' invoice code, in each
    // invoice's order (due date, instalment).
    void LerParcelas(const QStringList &nfcods)
    {
        // Must run before the first Linha(), because Cabecalho() takes the instalments from the
        // map filled here. Codes 10 and 12 travel as the single text "{10,12}"; an empty list
        // gives "{}", which matches no title.
        const auto q = AbreConsultaPreparada(
            TDMNFe::TextoSQLParcelas(),
            VarArrayOf({QStringLiteral("{") + nfcods.join(QLatin1Char(',')) + QStringLiteral("}"),
                        Sessao.CodigoEmpresa}));
        // The fields are looked up once, outside the loop, and follow the query from row to row.
        TField &nfcod = q->FieldByName(QStringLiteral("cprnfcod"));
        TField &numero = q->FieldByName(QStringLiteral("numero"));
        TField &vencimento = q->FieldByName(QStringLiteral("cprpgdvenc"));
        TField &valor = q->FieldByName(QStringLiteral("cprpgv"));
        TField &cobranca = q->FieldByName(QStringLiteral("tcdes"));
        for (; !q->Eof(); q->Next())
            parcelas_[nfcod.AsInteger()].append(
                {numero.AsString(), vencimento.AsDateTime(), valor.AsFloat(), cobranca.AsString()});
    }

private:
    // Opens a note from the first row of an invoice, which is enough because the header columns
    // repeat on each row. State that accumulates over the items is reset here; what Item()
    // overwrites on each row, such as the weights and the freight, needs no reset.
    void Cabecalho(TQuery &q)
    {
        // Operations without receivables print neither the collection type nor the payment plan,
        // and on an NF-e they also go out with no payment.
        comReceber_ = Txt(q, "opnfcpr") == u"S";
        somas_ = {};
        vol_ = 0;
        itens_ = 0;
        obsAdicionadas_ = 0;
        transpCNPJ_.clear();
        descricaoCobranca_ = QStringLiteral(".");
        // The note belongs to the component's list; nota_ only points to the one being filled.
        nota_ = dm_.FisNFe1->NotasFiscais().Add();
        // Added in step with the note, so the two lists correspond by position. CarregarNotas
        // empties them together for the same reason.
        nfcods_ << Int(q, "nfcod");
        ++notas_;
        TNFe &n = nota_->NFe();
        const QString especie = Txt(q, "opnfesp");
        // The statement lets only "NF" and "CF" through: "CF" becomes a consumer note, model 65,
        // and "NF" an ordinary one, model 55.
        nfce_ = especie == u"CF";

        TIde &ide = n.ide;
        ide.cUF = Int(q, "emi_cUF");
        ide.natOp = RemoveAcentos(Txt(q, "natOp"), false, false);
        bool ok = false;
        ide.indPag = StrToIndicadorPagamento(QString::number(Int(q, "indPag")));
        ide.nNF = Int(q, "nNF");
        ide.cNF = ide.nNF;
        const QString serie = Txt(q, "serie").trimmed();
        const int numeroSerie = serie.toInt(&ok);
        // The series is text in `nf` but a number in the note: "001" gives 1. An empty or lettered
        // series stops the whole load, and the notes built before it stay in the component's list.
        if (!ok)
            throw Exception(QStringLiteral("Série inválida para NF-e: ") + serie);
        ide.serie = numeroSerie;
        ide.mod = nfce_ ? 65 : 55;
        ide.dhEmi = q.FieldByName(QStringLiteral("dEmi")).AsDateTime();
        const TField &saida = q.FieldByName(QStringLiteral("dSaiEnt"));
        // Date and hour come from two columns, and the time of hSaiEnt replaces the one in
        // dSaiEnt. Without an hour the date keeps its own time. A consumer note carries no exit
        // date.
        if (!nfce_ && !saida.IsNull()) {
            QDateTime dh = saida.AsDateTime();
            const TField &hora = q.FieldByName(QStringLiteral("hSaiEnt"));
            if (!hora.IsNull())
                dh = QDateTime(dh.date(), hora.AsDateTime().time());
            ide.dhSaiEnt = dh;
        }
        ide.tpNF = Int(q, "tpNF") == 0 ? TtpNF::tpNFEntrada : TtpNF::tpNFSaida;
        ide.cMunFG = Int(q, "emi_cMun");
        // The condition covers both tests: a consumer note, or equal states, counts as an internal
        // operation, and different states as an interstate one.
        ide.idDest =
            nfce_ || Txt(q, "emi_UF") == Txt(q, "dest_UF") ? TidDest::idDest1 : TidDest::idDest2;

        // Referenced invoice: the returned or complemented one.
        const TField &devolucao = q.FieldByName(QStringLiteral("nfdevolnfcod"));
        // Turns true only when the referenced invoice is found with a number above 0. It then
        // decides the purpose of the note below, so a code that leads nowhere leaves no reference
        // behind.
        bool referencia = false;
        if (!devolucao.IsNull() && devolucao.AsInteger() > 0) {
            // The `nfe` join is a left one so that an invoice without an access key is still
            // found. The state and the CNPJ are those of that invoice's partner, not of the
            // company.
            const auto r = AbreConsultaSQL(
                QStringLiteral("select uf.ufcodibge, nf.nfdtemi, par.parcnpjcpf, nf.nfnum, "
                               "cast(nf.nfserie as int4) as nfserie, nfe.nfechave from nf left "
                               "join nfe on nfe.nfenfcod = nf.nfcod join par on par.parcod = "
                               "nf.nfparcod left join mun on mun.muncod = par.parmuncod left join "
                               "uf on uf.ufsigla = mun.munufsigla where nf.nfcod =:0 and "
                               "nf.nfempparcod =:1"),
                VarArrayOf({devolucao.AsInteger(), Sessao.CodigoEmpresa}));
            if (!r->Eof() && r->FieldByName(QStringLiteral("nfnum")).AsInteger() > 0) {
                referencia = true;
                TNFrefCollectionItem *ref = ide.NFref.New();
                const QString chave = r->FieldByName(QStringLiteral("nfechave")).AsString();
                // An access key identifies the invoice by itself. Without one, the note describes
                // it by state, year and month in four digits, partner, series and number.
                if (!chave.trimmed().isEmpty()) {
                    ref->refNFe = ExtraiDigitos(chave);
                } else {
                    ref->refNF.cUF = r->FieldByName(QStringLiteral("ufcodibge")).AsInteger();
                    ref->refNF.AAMM = r->FieldByName(QStringLiteral("nfdtemi"))
                                          .AsDateTime()
                                          .toString(QStringLiteral("yyMM"));
                    ref->refNF.CNPJ = r->FieldByName(QStringLiteral("parcnpjcpf")).AsString();
                    ref->refNF.mod = 1;
                    ref->refNF.serie = r->FieldByName(QStringLiteral("nfserie")).AsInteger();
                    ref->refNF.nNF = r->FieldByName(QStringLiteral("nfnum")).AsInteger();
                }
            }
        }

        ide.tpImp = nfce_ ? TFisTipoImpressao::tiNFCe : TFisTipoImpressao::tiRetrato;
        ide.tpEmis = tpEmis_;
        // Outside normal emission the layout asks for the moment and the reason of the
        // contingency, which the caller of CarregarNotas supplies.
        if (tpEmis_ != TFisTipoEmissao::teNormal) {
            ide.dhCont = dhCont_;
            ide.xJust = justificativa_;
        }
        // Complements are issued as complements, returns as returns; the rest as normal notes.
        const QString tipoOperacao = Txt(q, "opnftopnfcod");
        // The complement is tested first, so an "IC" operation that also references an invoice
        // goes out as finNFe2 and not as finNFe4.
        if (tipoOperacao == u"IC")
            ide.finNFe = TfinNFe::finNFe2;
        else if (referencia)
            ide.finNFe = TfinNFe::finNFe4;
        else
            ide.finNFe = TfinNFe::finNFe1;
        // Pagamento() reads this to give complements and returns an entry without value.
        ajuste_ = ide.finNFe != TfinNFe::finNFe1;
        ide.procEmi = TFisProcessoEmissao::procEmi0;
        ide.indFinal = nfce_ ? TindFinal::indFinal1 : TindFinal::indFinal0;
        ide.indPres = nfce_ ? TindPres::indPres1 : TindPres::indPres9;
        // A program name the new note already has is kept.
        if (ide.verProc.isEmpty())
            ide.verProc = QStringLiteral("Orvalek");

        // Emitter.
        const TColunaNFe coluna = [this, &q](const char *c) { return Txt(q, c); };
        TEmit &emit = n.emit;
        PreencheEmitenteNFe(emit, coluna);
        emit.CRT = crtTipo_;

        // Recipient.
        TDest &dest = n.dest;
        const QString documento = ExtraiDigitos(Txt(q, "dest_CNPJ"));
        // An ordinary note always gets its recipient. A consumer note without a document number
        // leaves the whole group unfilled.
        const bool comDestinatario = !nfce_ || !documento.isEmpty();
        if (comDestinatario) {
            QString ie;
            // The test compares the .ini index: 0 sends the real recipient, and any other value
            // sends the fixed homologation name and number with no state registration.
            if (ambiente_ != 0) {
                dest.xNome = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
                                            "FISCAL");
                dest.CNPJCPF = QStringLiteral("99.999.999/0001-91");
                dest.IE.clear();
            } else {
                dest.CNPJCPF = documento;
                dest.xNome = RemoveAcentos(Txt(q, "dest_xNome"), false, false);
                ie = ExtraiDigitos(Txt(q, "dest_IE"));
                dest.IE = ie;
            }
            // `ie` is still empty when the test recipient was used, so those notes get indicator
            // 9, as do consumer notes and recipients without a registration.
            dest.indIEDest =
                !nfce_ && !ie.isEmpty() ? TindIEDest::indIEDest1 : TindIEDest::indIEDest9;
            if (!nfce_) {
                PreencheEnderecoDestinatarioNFe(dest.enderDest, coluna);
                dest.email = Txt(q, "dest_email").trimmed();
            }
        }
        // Kept for the fuel data in Item(), where it is the state of consumption.
        ufDestino_ = Txt(q, "dest_UF");

        // Instalments: the titles of this invoice; the collection type is the first one's.
        const QList<TParcela> parcelas = parcelas_.value(Int(q, "nfcod"));
        // An invoice without titles gets an empty list here; its note then has no billing data and
        // the collection text stays ".". Instalments of 50.00 and 70.00 give two entries and
        // 120.00 as both the original and the net value.
        if (!parcelas.isEmpty()) {
            descricaoCobranca_ = parcelas.first().descricaoCobranca;
            double total = 0;
            for (const TParcela &p : parcelas) {
                TDupCollectionItem *dup = n.cobr.dup.New();
                dup->nDup = p.numero;
                dup->dVenc = p.vencimento;
                dup->vDup = Currency(p.valor);
                total += p.valor;
            }
            n.cobr.fat.nFat = QString::number(ide.nNF);
            n.cobr.fat.vOrig = Currency(total);
            n.cobr.fat.vLiq = Currency(total);
        }
        temParcelas_ = n.cobr.dup.Count() > 0;
        // This type comes from the invoice's own nftccod and decides the form of payment. The
        // collection text printed among the observations comes from the first instalment, so the
        // two may differ.
        tipoCobranca_ = Txt(q, "nf_tctipo").trimmed().toUpper();
        descricaoTipoCobranca_ = Txt(q, "nf_tcdes").trimmed();
    }

    // Runs once per row: adds the item to the open note and its amounts to the sums that
    // Completar() writes. The header values are taken again each time and are the same on all the
    // rows of an invoice, so the last row leaves the right ones.
    void Item(TQuery &q)
    {
        TNFe &n = nota_->NFe();
        obs_.carregamento = Txt(q, "carregamento");
        obs_.fantasia = Txt(q, "dest_xParcod") + QStringLiteral(" - ") + Txt(q, "dest_xFant");
        obs_.rca = Txt(q, "rcades");
        obs_.celular = Txt(q, "rcacel");
        obs_.pedido = Txt(q, "pvcod");
        obs_.plano = Txt(q, "plano");
        obs_.pedidoCliente = Txt(q, "pedcli");
        obs_.observacao = RemoveAcentos(Txt(q, "nfobs"), false, false);

        // The statement rounds the tax and product values per item, so the totals add up the
        // rounded figures: two lines of 10.014 give 20.02, not 20.03, and agree with the items of
        // the note.
        somas_.vBC += Num(q, "icms_vBC");
        somas_.vICMS += Num(q, "icms_vICMS");
        somas_.vBCST += Num(q, "icms_vBCST");
        somas_.vST += Num(q, "icms_vICMSST");
        somas_.vProd += Num(q, "vProd");
        somas_.vFrete += Num(q, "frete_vFrete");
        somas_.vDesc += Num(q, "vDesc");
        somas_.vIPI += Num(q, "ipi_vIPI");
        somas_.vPIS += Num(q, "pis_vPIS");
        somas_.vCOFINS += Num(q, "cofins_vCOFINS");
        somas_.vOutro += Num(q, "vOutro");
        // If the invoice has no weight of its own, each row carries its packaging's weight and the
        // sum is the note's weight. If it has one, each row repeats it: three rows of an invoice
        // weighing 40 add up to 120. For that reason Completar() uses these sums only when the
        // invoice's own weight is 0.
        somas_.pesoB += Num(q, "nfpesobruto");
        somas_.pesoL += Num(q, "nfpesoliq");
        // An invoice without a volume count gives 1 on each row, so vol_ ends as the number of
        // items. With a count, the rows repeat it and volNota_ is used instead.
        vol_ += Int(q, "nfvol");
        pesoBNota_ = Num(q, "nf_pesobruto_nota");
        pesoLNota_ = Num(q, "nf_pesoliq_nota");
        volNota_ = Int(q, "nf_vol_nota");
        vNF_ = Num(q, "vNF");
        modFrete_ = Int(q, "modFrete");
        // The statement gives "0" when there is no carrier, which is too short for the test in
        // Completar().
        transpCNPJ_ = Txt(q, "transp_CNPJ");
        transp_ = {Txt(q, "transp_xNome"), Txt(q, "transp_IE"), Txt(q, "transp_xEnder"),
                   Txt(q, "transp_xMun"),  Txt(q, "transp_UF"), Txt(q, "vei_placa"),
                   Txt(q, "vei_UF"),       Txt(q, "vei_rntc")};
        motorista_ = Txt(q, "mot_xNome");
        cpfMotorista_ = Txt(q, "mot_CPF");

        TDetCollectionItem *det = n.det.New();
        TProd &p = det->prod;
        // Items are numbered from 1 in the order the statement returns them, not by nfiseq.
        p.nItem = ++itens_;
        // A 1 in conf_nfe_cof_ref_prod prints the product's reference; any other value, the unset
        // one included, prints its code.
        if (refProduto_ == 1)
            p.cProd = Txt(q, "cProd_ref");
        else
            p.cProd = Txt(q, "cProd_cod");
        const QString ean = Txt(q, "cEAN").trimmed();
        // The layout wants this literal text for a product without a barcode, not an empty field.
        p.cEAN = ean.isEmpty() ? QStringLiteral("SEM GTIN") : ean;
        p.cEANTrib = p.cEAN;
        p.xProd = RemoveAcentos(Txt(q, "xProd"), false, false).trimmed();
        p.NCM = RemoveAcentos(Txt(q, "proncm"), false, false);
        p.CFOP = Txt(q, "CFOP");
        p.uCom = RemoveAcentos(Txt(q, "uCom"), false, false);
        // The taxable unit, quantity and price repeat the commercial ones; no conversion between
        // units is made.
        p.uTrib = p.uCom;
        p.qCom = Currency(Num(q, "qCom"));
        p.qTrib = p.qCom;
        p.vUnCom = Num(q, "vUnCom");
        p.vUnTrib = p.vUnCom;
        p.vProd = Currency(Num(q, "vProd"));
        p.vDesc = Currency(Num(q, "vDesc"));
        p.vFrete = Currency(Num(q, "frete_vFrete"));
        p.vOutro = Currency(Num(q, "vOutro"));
        p.indTot = TindTot::indTot1;
        // Only items under this CFOP carry the fuel group. The description is cut to the 95
        // characters the layout's field holds.
        if (p.CFOP == u"6661") {
            p.comb.cProdANP = 650101001;
            // The 4.00 layout requires the product's description under the ANP code.
            p.comb.descANP = p.xProd.left(95);
            p.comb.UFCons = ufDestino_;
        }

        TImposto &imp = det->imposto;
        Icms(q, imp.ICMS);
        // An unknown situation is shown and the load goes on.
        PreenchePISCOFINSNFe(
            imp.PIS, imp.COFINS, [this, &q](const char *c) { return Txt(q, c); },
            [this, &q](const char *c) { return Num(q, c); }, "pis_PIS_Grupo", "cofins_COFINS_Grupo",
            [](const QString &texto) { MostraMensagem(texto, 4); });
        // The statement gives all items the IPI code "50", so the amount is what decides: an item
        // without an IPI value leaves the group unfilled.
        if (Num(q, "ipi_vIPI") > 0) {
            bool ok = false;
            const QString cst = Txt(q, "ipi_CST");
            const TCSTIpi v = ConverteStrParaCSTIPI(ok, cst);
            // An unknown code is shown to the user, and the values below are still written.
            if (ok)
                imp.IPI.CST = v;
            else
                MostraMensagem(
                    QStringLiteral("Erro ao encontrar o valor do CST IPI\r\nValor Buscado : ") +
                        cst,
                    4);
            imp.IPI.cEnq = QStringLiteral("999");
            imp.IPI.vBC = Currency(Num(q, "ipi_vBC"));
            imp.IPI.pIPI = Currency(Num(q, "ipi_pIPI"));
            imp.IPI.vIPI = Currency(Num(q, "ipi_vIPI"));
        }
    }

    // Fills the ICMS group according to the company's tax regime. With crt_ "1" it works from the
    // CSOSN and returns; with "3" or an empty text it works from the CST; with any other text the
    // group stays untouched. The small functions inside each part write one block of fields each,
    // and the switch combines them per code.
    void Icms(TQuery &q, fisnfe::TICMS &icms)
    {
        bool ok = false;
        if (crt_ == u"1") {
            icms.orig = TOrigemMercadoria::orig0;
            QString codigo = Txt(q, "CSOSN").trimmed();
            // A return to a supplier that has a CST but no CSOSN is given 900, the code whose
            // branch below writes own tax, substitution and credit together.
            if (Txt(q, "ehDevolucaoFornecedor") == u"S" &&
                !Txt(q, "icms_CST").trimmed().isEmpty() && codigo.isEmpty())
                codigo = QStringLiteral("900");
            const TCSOSNIcms csosn = ConverteStrParaCSOSN(ok, codigo);
            if (!ok) {
                MostraMensagem(
                    QStringLiteral("Erro ao obter CSOSN: ") + codigo + QStringLiteral("?"), 4);
                // The text is empty because the message has just been shown. The exception ends
                // the whole load, whereas an unknown CST in the other regime is merely not set.
                throw EAbort(QString());
            }
            icms.CSOSN = csosn;
            const auto credito = [&] {
                icms.pCredSN = Currency(Num(q, "icms_pCredSN"));
                icms.vCredICMSSN = Currency(Num(q, "icms_vCredICMSSN"));
            };
            // These columns are computed from the item's CST even in this regime, so an item that
            // has only a CSOSN carries 0 in all of them.
            const auto proprio = [&] {
                icms.modBC = TmodBC::modBC0;
                icms.vBC = Currency(Num(q, "icms_vBC"));
                icms.pRedBC = Currency(Num(q, "icms_pRedBC"));
                icms.pICMS = Currency(Num(q, "icms_pICMS"));
                icms.vICMS = Currency(Num(q, "icms_vICMS"));
            };
            // With false the substitution fields are written as zeros under the same base type, so
            // the group is present but carries no value.
            const auto st = [&](bool valores) {
                icms.modBCST = TmodBCST::modBCST4;
                icms.pMVAST = Currency(valores ? Num(q, "icms_pMVAST") : 0);
                icms.pRedBCST = Currency(valores ? Num(q, "icms_pRedBCST") : 0);
                icms.vBCST = Currency(valores ? Num(q, "icms_vBCST") : 0);
                icms.pICMSST = Currency(valores ? Num(q, "icms_pICMSST") : 0);
                icms.vICMSST = Currency(valores ? Num(q, "icms_vICMSST") : 0);
            };
            switch (csosn) {
            case TCSOSNIcms::csosn101:
                proprio();
                credito();
                break;
            case TCSOSNIcms::csosn102:
                credito();
                break;
            case TCSOSNIcms::csosn201:
                st(true);
                icms.vICMSST = Currency(0);
                credito();
                break;
            case TCSOSNIcms::csosn202:
                st(false);
                break;
            case TCSOSNIcms::csosn500:
                icms.vBCSTRet = Currency(0);
                icms.vICMSSTRet = Currency(0);
                break;
            case TCSOSNIcms::csosn900:
                proprio();
                st(true);
                credito();
                break;
            // Other valid codes, such as 103, 300 and 400, carry only the origin and the code
            // itself.
            default:
                break;
            }
            return;
        }
        if (crt_ != u"3" && !crt_.isEmpty())
            return; // "2" and "4": no ICMS value

        const QString cst = Txt(q, "icms_CST");
        const TCSTIcms v = ConverteStrParaCSTICMS(ok, cst);
        if (ok)
            icms.CST = v;
        const int orig = Int(q, "icms_orig");
        if (orig >= 0 && orig <= 2) {
            const TOrigemMercadoria o = ConverteStrParaOrigemMercadoria(ok, QString::number(orig));
            if (ok)
                icms.orig = o;
        }
        const int modBC = Int(q, "icms_modBC");
        // The statement gives type 1 when the item has a value in nfivlpautaicms and 3 when it has
        // none; 9 and 999 leave modBC as it was. The reduction percentage is written only for the
        // codes that ask for it: 20, 51 and 70.
        const auto base = [&](bool reducao) {
            if (modBC == 1 || modBC == 3) {
                const TmodBC m = ConverteStrParaModBC(ok, QString::number(modBC));
                if (ok)
                    icms.modBC = m;
            }
            if (reducao)
                icms.pRedBC = Currency(Num(q, "icms_pRedBC"));
            icms.vBC = Currency(Num(q, "icms_vBC"));
            icms.pICMS = Currency(Num(q, "icms_pICMS"));
            icms.vICMS = Currency(Num(q, "icms_vICMS"));
        };
        // Type 4 brings the margin and the reduction percentage. Type 5 is chosen when the item
        // has a value in nfivlpautaicmsst, and then neither percentage is written. Base, rate and
        // amount go in for both.
        const auto st = [&] {
            const int modBCST = Int(q, "icms_modBCST");
            if (modBCST == 4) {
                icms.modBCST = TmodBCST::modBCST4;
                icms.pMVAST = Currency(Num(q, "icms_pMVAST"));
                icms.pRedBCST = Currency(Num(q, "icms_pRedBCST"));
            } else if (modBCST == 5) {
                icms.modBCST = TmodBCST::modBCST5;
            }
            icms.vBCST = Currency(Num(q, "icms_vBCST"));
            icms.pICMSST = Currency(Num(q, "icms_pICMSST"));
            icms.vICMSST = Currency(Num(q, "icms_vICMSST"));
        };
        // The statement has already folded CST 40, 41 and 50 into group 40. That group, 90 and -1
        // match no case, so those items carry the CST and the origin but no values.
        switch (Int(q, "icms_CST_Grupo")) {
        case 0:
            base(false);
            break;
        case 10:
            base(false);
            st();
            break;
        case 20:
        case 51:
            base(true);
            break;
        case 30:
            st();
            break;
        case 60:
            icms.vBCSTRet = Currency(Num(q, "icms_vBCST"));
            icms.vICMSSTRet = Currency(Num(q, "icms_vICMSST"));
            break;
        case 70:
            base(true);
            st();
            break;
        default:
            break;
        }
    }

    // `decide` and not `texto` tells whether the entry is worth printing, so a text with a fixed
    // part added to it is still judged by the value behind it. At most nine entries are kept and
    // later ones are dropped without notice, which makes the order of the calls a priority. A
    // skipped entry does not use up a place.
    void Observacao(TNFe &n, const QString &rotulo, const QString &texto, const QString &decide)
    {
        if (obsAdicionadas_ >= 9 || !ValorInformadoObs(decide))
            return;
        TobsContCollectionItem *o = n.infAdic.obsCont.New();
        // Spaces are taken out of the label, so "Plano Pag." goes out as one word.
        o->xCampo = RemoveAcentos(rotulo, true, true).remove(QLatin1Char(' '));
        o->xTexto = texto;
        ++obsAdicionadas_;
    }

    // Writes what is known only after the last item: totals, transport, volumes, payment and
    // observations. It runs once per note, from Linha() when the invoice changes or from Fim() for
    // the last one.
    void Completar()
    {
        TNFe &n = nota_->NFe();
        TICMSTot &t = n.total.ICMSTot;
        t.vBC = Currency(somas_.vBC);
        t.vICMS = Currency(somas_.vICMS);
        t.vBCST = Currency(somas_.vBCST);
        t.vST = Currency(somas_.vST);
        t.vProd = Currency(somas_.vProd);
        t.vFrete = Currency(somas_.vFrete);
        t.vSeg = Currency(0);
        t.vDesc = Currency(somas_.vDesc);
        t.vII = Currency(0);
        t.vIPI = Currency(somas_.vIPI);
        t.vPIS = Currency(somas_.vPIS);
        t.vCOFINS = Currency(somas_.vCOFINS);
        t.vOutro = Currency(somas_.vOutro);
        // The note's value is the one stored on the invoice; it is not recomputed from the sums
        // above.
        t.vNF = Currency(vNF_);

        bool ok = false;
        const TmodFrete modFrete = ConverteStrParaModalidadeFrete(ok, QString::number(modFrete_));
        // A freight code the component does not know falls back to modFrete1, the same value the
        // statement gives for an unknown nftipofrete.
        n.transp.modFrete = ok ? modFrete : TmodFrete::modFrete1;
        // A CPF has 11 digits and a CNPJ 14, so a length above 10 tells a real carrier from the
        // "0" of an invoice without one. The vehicle is written only together with a carrier.
        if (transpCNPJ_.trimmed().size() > 10) {
            TTransporta &tr = n.transp.transporta;
            tr.CNPJCPF = ExtraiDigitos(RemoveAcentos(transpCNPJ_, false, false));
            tr.xNome = RemoveAcentos(transp_.xNome, false, false);
            tr.IE = ExtraiDigitos(RemoveAcentos(transp_.IE, false, false));
            tr.xEnder = RemoveAcentos(transp_.xEnder, false, false);
            tr.xMun = RemoveAcentos(transp_.xMun, false, false);
            tr.UF = RemoveAcentos(transp_.UF, false, false);
            n.transp.veicTransp.placa = RemoveAcentos(transp_.placa, false, false);
            n.transp.veicTransp.UF = RemoveAcentos(transp_.ufPlaca, false, false);
            n.transp.veicTransp.RNTC = RemoveAcentos(transp_.rntc, false, false);
        }
        // A consumer note carries no volumes.
        if (!nfce_) {
            TVolCollectionItem *vol = n.transp.vol.New();
            // The invoice's own volumes and weights count once; the packagings' only when the
            // invoice gives none.
            vol->qVol = volNota_ > 0 ? volNota_ : vol_;
            vol->esp = QStringLiteral("VOLUMES");
            vol->marca = QStringLiteral("DIVERSOS");
            vol->nVol = QStringLiteral("N/A");
            // With no weight on the invoice, packagings of 5 and 7 give 12; with 40 on the
            // invoice, 40 is used whatever the packagings add up to.
            vol->pesoL = Currency(pesoLNota_ > 0 ? pesoLNota_ : somas_.pesoL);
            vol->pesoB = Currency(pesoBNota_ > 0 ? pesoBNota_ : somas_.pesoB);
        }

        // Both read the state of the current note, such as ajuste_, vNF_ and obs_, so they have to
        // run before the next Cabecalho() changes it.
        Pagamento(n);
        Observacoes(n);
        // Marks that no note is open, so that Fim() and the next change of invoice do not complete
        // this one a second time.
        nota_ = nullptr;
    }

    // One payment entry: none for complements and returns, or for an NF-e of an operation
    // without receivables; else by the invoice's collection type.
    void Pagamento(TNFe &n)
    {
        // The entry is created before the cases are told apart, because a note without payment
        // must carry one too, with code 90 and value 0.
        TpagCollectionItem *pag = n.pag.New();
        bool ok = false;
        const auto forma = [&](const char *codigo) {
            return ConverteStrParaFormaPagamento(ok, QString::fromLatin1(codigo));
        };
        // A consumer note goes past this test even when its operation has no receivables, and is
        // then paid by its collection type.
        if (ajuste_ || (!nfce_ && !comReceber_)) {
            pag->tPag = forma("90");
            pag->vPag = Currency(0);
            return;
        }
        const QString codigo = CodigoFormaPagamentoNFe(tipoCobranca_);
        pag->tPag = ConverteStrParaFormaPagamento(ok, codigo);
        // Code 99 stands for other means of payment, and the layout then asks for a description:
        // the name of the collection type, or a fixed word when it has none.
        if (codigo == u"99")
            pag->xPag = descricaoTipoCobranca_.isEmpty() ? QStringLiteral("OUTROS")
                                                         : descricaoTipoCobranca_;
        // The full value goes into this single entry, also when the invoice is paid in several
        // instalments.
        pag->vPag = Currency(vNF_);
    }

    void Observacoes(TNFe &n)
    {
        const QStringList linhas = QuebraTextoLinhas(obs_.observacao, 55, true, false);
        // A line past the end comes out empty, and Observacao() drops it, so a one-line text gives
        // no "Obs2".
        const auto linhaObs = [&](int i) { return i < linhas.size() ? linhas.at(i) : QString(); };
        // Layout 7 prints the invoice's observation alone, as Obs1, Obs2 and so on, up to the nine
        // entries Observacao() accepts. None of the other entries is written for it.
        if (layoutDANFE_ == 7) {
            if (!ValorInformadoObs(obs_.observacao))
                return;
            for (int i = 0; i < linhas.size(); ++i)
                Observacao(n, QStringLiteral("Obs%1").arg(i + 1), linhas.at(i), linhas.at(i));
            return;
        }
        // From here on the sequence matters. With receivables and all values present there are ten
        // candidates for nine places, so the last one, "Plano Pag.", is the one left out.
        // Inserting an entry earlier pushes another off the end.
        Observacao(n, QStringLiteral("Carregamento"), obs_.carregamento, obs_.carregamento);
        if (comReceber_)
            Observacao(n, QStringLiteral("Cobranca"), descricaoCobranca_, descricaoCobranca_);
        Observacao(n, QStringLiteral("Fantasia"), obs_.fantasia, obs_.fantasia);
        QString rca = obs_.rca;
        // The phone only extends the text; the entry still depends on the name, so a phone without
        // a name prints nothing.
        if (ValorInformadoObs(obs_.celular))
            rca += QStringLiteral(" cel: ") + obs_.celular;
        Observacao(n, QStringLiteral("RCA"), rca, obs_.rca);
        Observacao(n, QStringLiteral("Ped.Interno"), obs_.pedido, obs_.pedido);
        // These layouts take the first two lines; a text that breaks into three loses the third.
        if (ValorInformadoObs(obs_.observacao)) {
            Observacao(n, QStringLiteral("Obs1"), linhaObs(0), linhaObs(0));
            Observacao(n, QStringLiteral("Obs2"), linhaObs(1), linhaObs(1));
        }
        const QString nomeMotorista = RemoveAcentos(motorista_, false, false);
        const QString textoMotorista =
            layoutDANFE_ == 4 || layoutDANFE_ == 5
                ? nomeMotorista
                : nomeMotorista + QStringLiteral(" - CPF: ") + cpfMotorista_;
        // The bare name decides here. Without a driver the statement gives "." for the name and
        // "0" for the CPF, and the composed text would look filled in.
        Observacao(n, QStringLiteral("Motorista"), textoMotorista, motorista_);
        Observacao(n, QStringLiteral("Ped.Cliente"), obs_.pedidoCliente, obs_.pedidoCliente);
        if (comReceber_)
            Observacao(n, QStringLiteral("Plano Pag."), obs_.plano, obs_.plano);
    }

    // Running sums of the open note, cleared as a whole by Cabecalho(). They stay doubles while
    // adding and become Currency in Completar().
    struct TSomas
    {
        double vBC = 0, vICMS = 0, vBCST = 0, vST = 0, vProd = 0, vFrete = 0, vDesc = 0, vIPI = 0,
               vPIS = 0, vCOFINS = 0, vOutro = 0, pesoB = 0, pesoL = 0;
    };
    struct TObservacoes
    {
        QString carregamento, fantasia, rca, celular, pedido, plano, pedidoCliente, observacao;
    };
    // Item() fills this by position, so a member added or moved here needs the same change in its
    // list of values there.
    struct TTransportador
    {
        QString xNome, IE, xEnder, xMun, UF, placa, ufPlaca, rntc;
    };

    TDMNFe &dm_;
    QList<int> &nfcods_;
    // The .ini's index, where 0 is production; not the component's code.
    int ambiente_;
    TFisTipoEmissao tpEmis_;
    QDateTime dhCont_;
    QString justificativa_;
    QString crt_;
    TCRT crtTipo_ = TCRT::crt3;
    int refProduto_ = 0;
    int layoutDANFE_ = 0;

    // Mutable, like the map below, because Campo() is const and fills the cache as it reads.
    mutable const TQuery *consultaCampos_ = nullptr;
    mutable QHash<const char *, TField *> campos_;
    // Keyed by invoice code and filled for the whole load at once, so no query for instalments
    // runs per note.
    QHash<int, QList<TParcela>> parcelas_;
    // Null while no note is open; Linha() and Fim() test it before completing.
    NotaFiscal *nota_ = nullptr;
    // Starts at 0, which is no invoice: the statement returns only codes above 0, so the first row
    // always opens a note.
    int nfcodAtual_ = 0;
    int notas_ = 0;
    bool nfce_ = false;
    bool ajuste_ = false;
    bool comReceber_ = false;
    bool temParcelas_ = false;
    TSomas somas_;
    int vol_ = 0;
    // 0 when the invoice gives no volume count; Completar() then uses vol_.
    int volNota_ = 0;
    double pesoBNota_ = 0;
    double pesoLNota_ = 0;
    int itens_ = 0;
    int obsAdicionadas_ = 0;
    double vNF_ = 0;
    int modFrete_ = 1;
    QString transpCNPJ_;
    TTransportador transp_;
    QString motorista_;
    QString cpfMotorista_;
    QString ufDestino_;
    QString descricaoCobranca_;
    QString tipoCobranca_;
    QString descricaoTipoCobranca_;
    TObservacoes obs_;
};

} // namespace

// Builds the component's notes for the records marked "X" in `notas`. The dataset's filter is
// borrowed to find them and put back on each way out. An empty selection returns before anything
// is cleared, so the notes of an earlier load survive it; once past that point the old notes are
// gone, even if the new load then fails.
void TDMNFe::CarregarNotas(TDataSet &notas, int tipoEmissao, bool mostrarSQL,
                           const QDateTime &dhCont, const QString &justificativa)
{
    // The checked invoices, by code; a work copy (code 0 or less) is never a note.
    notas.DisableControls();
    // Both the text and the active flag are saved, since the caller may have a filter written but
    // switched off.
    const QString filtroAnterior = notas.Filter();
    const bool filtradoAntes = notas.Filtered();
    QStringList codigos;
    try {
        notas.SetFilter(QStringLiteral("check= 'X'"));
        notas.SetFiltered(true);
        // Being at both ends at once means that no record passed the filter.
        if (notas.Eof() && notas.Bof()) {
            notas.SetFiltered(filtradoAntes);
            notas.SetFilter(filtroAnterior);
            notas.EnableControls();
            MostraMensagem(QStringLiteral("\r\nSelecione a(s) NF(s) para gerar o arquivo!"), 8);
            return;
        }
        for (notas.First(); !notas.Eof(); notas.Next()) {
            const int nfcod = notas.FieldByName(QStringLiteral("nfcod")).AsInteger();
            // An empty somente_ sets no restriction; otherwise a checked invoice is taken only if
            // its code is in that list.
            if (nfcod > 0 && (somente_.isEmpty() || somente_.contains(nfcod)))
                codigos << QString::number(nfcod);
        }
    } catch (...) {
        // Restores what the normal path restores before the exception goes on; without
        // EnableControls() the controls tied to the dataset would stop following it.
        notas.SetFiltered(filtradoAntes);
        notas.SetFilter(filtroAnterior);
        notas.EnableControls();
        throw;
    }
    notas.SetFiltered(filtradoAntes);
    notas.SetFilter(filtroAnterior);
    notas.EnableControls();

    // Read from the table at each load, because this column is not among the fields declared for
    // QConf.
    const bool mostraDesconto =
        RetornaValorSQL(QStringLiteral("select conf_mostra_desc_itens_nfe from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == u"S";
    const QString sql = TextoSQLNotas(
        mostraDesconto,
        QConf->FieldByName(QStringLiteral("conf_nfe_ordem_default")).IsNull()
            ? 0
            : QConf->FieldByName(QStringLiteral("conf_nfe_ordem_default")).AsInteger());
    // The text is shown with :0 and :1 still in it, as the values are bound later.
    if (mostrarSQL && tela_)
        tela_->Mensagem(sql, 8, 4);

    FisNFe1->NotasFiscais().Clear();
    NfcodNotas.clear();
    // Taken from QConf as it stands now, so an edit made after CarregarConfiguracao() already
    // counts.
    FisNFe1->Configuracoes().Certificados().SetNumeroSerie(
        QConf->FieldByName(QStringLiteral("conf_cert_num_serie")).AsString());

    bool ok = false;
    // The argument counts from 0 and the component's code from 1: 0 asks for "1". A code it does
    // not know becomes normal emission without a message, and the contingency moment and reason
    // are then not written.
    TFisTipoEmissao tpEmis = ConverteStrParaTipoEmissao(ok, QString::number(tipoEmissao + 1));
    if (!ok)
        tpEmis = TFisTipoEmissao::teNormal;

    // Kept prepared on the connection: sent unnamed, the server plans this many-joined statement
    // again at every load, and that planning cost more than reading the notes; prepared, it is
    // planned once (or with the values of the first loads) and then only run.
    TQueryPreparada q(&dbvux());
    q.SQL().SetText(sql);
    // The codes travel as one array value, so the SQL text is the same for one invoice or for
    // fifty and the prepared statement can be reused.
    q.Params().SetValues(
        VarArrayOf({Sessao.CodigoEmpresa,
                    QStringLiteral("{") + codigos.join(QLatin1Char(',')) + QStringLiteral("}")}));
    q.Open();
    // Reached when somente_ left no code or when the statement's own conditions on operation and
    // emission type turned all of them away. If only some are turned away the load goes on without
    // a message, and NfcodNotas tells which invoices became notes.
    if (q.Eof())
        throw Exception(QStringLiteral("Nenhuma nota fiscal encontrada para gerar a NF-e."));
    TCarregamentoNotasNFe carga(*this, NfcodNotas, ambiente_, tpEmis, dhCont, justificativa);
    // The instalments have to be in place before the first row, since each header reads its own
    // from them.
    carga.LerParcelas(codigos);
    for (; !q.Eof(); q.Next())
        carga.Linha(q);
    // The loop leaves the last note open; this completes it.
    carga.Fim();
    q.Close();
}
