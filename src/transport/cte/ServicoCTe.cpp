/*
 * Prepares the fiscal component and the data that a CT-e is made from. The constructor creates the
 * data modules and builds the query; LerConfiguracao then has to succeed before the component
 * carries the company's folders, certificate and environment. AdicionarCTe collects codes,
 * GravarChave stores a document's key once under a row lock, and the query supplies one CT-e's
 * fields with a row for each attached invoice. Configuration errors go through Mensagem, which
 * hands them to a listener or, without one, throws.
 */
#include "transport/cte/ServicoCTe.h"

#include "transport/cte/DMCTe.h"
#include "transport/cte/DMFisCTe.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/cte/component/FisCTe.h"
#include "invoicing/nfe/DMNFe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/IniFile.h"

using namespace fiscte;

TServicoCTe::TServicoCTe()
    : dmFisCTe_(std::make_unique<TDMFisCTe>())
    , dmConfCTe_(std::make_unique<TDMConfCTe>())
    , dmCTe_(std::make_unique<TDMCTe>())
{
    PrepararConsulta();
}

TServicoCTe::~TServicoCTe() = default;

// The codes are kept as text in the order added, with no check for repeats, so adding the same
// CT-e twice lists it twice.
void TServicoCTe::AdicionarCTe(int ctecod)
{
    lista_ << QString::number(ctecod);
}

// With no listener, texts that are not errors are dropped, and an error becomes an exception so
// that it cannot pass unnoticed.
void TServicoCTe::Mensagem(const QString &texto, int tipo)
{
    if (OnMensagem)
        OnMensagem(texto, tipo);
    else if (tipo == tmErro)
        throw Exception(texto);
}

bool TServicoCTe::LerConfiguracao()
{
    try {
        AplicarConfiguracao();
        return true;
    } catch (const Exception &e) {
        // Without a listener Mensagem throws here, so the result false reaches the caller only
        // when OnMensagem is set.
        Mensagem(e.Message(), tmErro);
        return false;
    }
}

void TServicoCTe::AplicarConfiguracao()
{
    TQuery &q = *dmConfCTe_->QConfCTe;
    dmConfCTe_->Abrir(Sessao.CodigoEmpresa);
    if (q.IsEmpty())
        throw Exception(QStringLiteral(
            "Não foi encontrada nenhuma configuração de CT-e válida\r\nAcesse \"Configuração\" "
            "e preencha os dados corretamente."));
    // The environment is checked before anything is changed, so a refused row leaves the
    // component as it was.
    const QString ambienteTexto = q.FieldByName(QStringLiteral("confcte_ambiente")).AsString();
    TFisTipoAmbiente ambiente{};
    if (!TryStrToTipoAmbiente(ambienteTexto, ambiente))
        throw Exception(
            QStringLiteral("Não foi possível obter o tipo de ambiente com o valor: ") +
            ambienteTexto +
            QStringLiteral("\r\nValores Aceitos: \r\n1 - Produção \r\n2 - Homologação "));

    TConfiguracoesCTe &conf = dmFisCTe_->FisCTe1->Configuracoes();
    const QString pastaXml = q.FieldByName(QStringLiteral("confcte_dir_arq_xml")).AsString();
    conf.Arquivos().SetSepararPorMes(true);
    // The month of the CT-e's emission, not of the day it is generated or authorised: printing
    // looks for the authorised file in its emission month's folder.
    conf.Arquivos().EmissaoPathCTe = true;
    conf.Arquivos().SetPathSalvar(pastaXml);
    conf.Arquivos().PathCTe = pastaXml;
    // Empty: the folder "Schemas" beside the program.
    conf.Arquivos().SetPathSchemas(QString());
    conf.Arquivos().Salvar = true;
    // The processed events (the cancellation's) kept under the same folder, as the documents.
    conf.Arquivos().SalvarEvento = true;
    conf.Certificados().SetNumeroSerie(
        q.FieldByName(QStringLiteral("confcte_cert_num_serie")).AsString());
    // The certificate folder's PFX files open with the installation's certificate password, the
    // one the program's .ini gives the NF-e.
    const QString senha = TIniFile(TDMNFe::ArquivoIni())
                              .ReadString(QStringLiteral("Certificado"), QStringLiteral("Senha"));
    // With no password in the .ini, the component keeps the one it has.
    if (!senha.isEmpty())
        conf.Certificados().SetSenha(senha);
    conf.WebServices().SetUF(q.FieldByName(QStringLiteral("confcte_nfe_uf")).AsString());
    conf.WebServices().SetAmbiente(ambiente);
}

// Stores the document's key unless the row already has one, and returns true when it was written.
// The key is made of the digits of the identifier, so "CTe3524" would give "3524"; a key already
// stored is not replaced, even by a different one.
bool TServicoCTe::GravarChave(int ctecod, const QString &identificador)
{
    QString chave;
    for (const QChar c : identificador)
        if (c.isDigit())
            chave += c;
    TControleTransacao::Iniciar(this);
    try {
        // The CT-e's row first, as billing locks it.
        RetornaValorSQL(QStringLiteral("select ctecod from cte where ctecod = :0 for update"),
                        Variant(ctecod));
        // Read after the lock, so that a key written by another station during the wait is found
        // and kept.
        dmCTe_->Abrir(ctecod);
        TQuery &xml = *dmCTe_->QCTeXML;
        bool gravada = false;
        // A row made here is already in insert state and has no key yet, so the next test is true
        // and Edit is skipped for it.
        if (xml.IsEmpty()) {
            xml.Append();
            xml.FieldByName(QStringLiteral("ctexmlctecod")).SetAsInteger(ctecod);
        }
        if (xml.FieldByName(QStringLiteral("ctexmlchave")).AsString().trimmed().isEmpty()) {
            if (!xml.EmEdicao())
                xml.Edit();
            xml.FieldByName(QStringLiteral("ctexmlchave")).SetAsString(chave);
            xml.Post();
            xml.ApplyUpdates();
            gravada = true;
        } else if (xml.EmEdicao()) {
            // Ends an open edit without posting, so that the stored key stays untouched.
            xml.Cancel();
        }
        TControleTransacao::Confirmar(this);
        xml.CommitUpdates();
        return gravada;
    } catch (...) {
        TControleTransacao::Cancelar(this);
        // The pending change is dropped along with the rollback, so a later call does not write it
        // again.
        dmCTe_->QCTeXML->CancelUpdates();
        throw;
    }
}

namespace {

// The fifteen columns of the issuing company under a prefix (emitter, sender, dispatcher).
QString ColunasEmpresa(const QString &p)
{
    // One arg call fills every %1, so "emit_" yields emit_xNome, emit_CEP and so on. The text ends
    // in a comma and needs another column after it, and it relies on the aliases emp_par, emp_mun
    // and emp_pais of the query in PrepararConsulta.
    return QStringLiteral(
               "emp_par.pardes as \"%1xNome\", emp_par.parfan as \"%1xFant\", emp_par.parrua as "
               "\"%1xLgr\", emp_par.par_end_numero as \"%1nro\", emp_par.par_end_complemento as "
               "\"%1xCpl\", emp_par.parbai as \"%1xBairro\", emp_mun.muncod as \"%1cMun\", "
               "emp_mun.mundes as \"%1xMun\", emp_mun.munufsigla as \"%1UF\", emp_par.parcep as "
               "\"%1CEP\", emp_par.parfone as \"%1fone\", emp_par.parcnpjcpf as \"%1cnpjcpf\", "
               "emp_par.parierg as \"%1ie\", emp_pais.paiscodibge as \"%1cPais\", "
               "emp_pais.paisdes as \"%1xPais\", ")
        .arg(p);
}

// The twelve columns of the client under a prefix (recipient, receiver).
QString ColunasCliente(const QString &p)
{
    // The address comes from cli and the municipality in climuncodent, while the name and the
    // registrations come from par. The same client fills both prefixes, so recipient and receiver
    // are equal in the result.
    return QStringLiteral("dest_par.pardes as \"%1xNome\", dest_par.parcnpjcpf as \"%1cnpjcpf\", "
                          "dest_par.parierg as \"%1ie\", cli.cliruaent as \"%1xLgr\", "
                          "cli.clibaient as \"%1xBairro\", cli.clicepent as \"%1CEP\", "
                          "cli.clifoneent as \"%1fone\", dest_mun.muncod as \"%1cMun\", "
                          "dest_mun.mundes as \"%1xMun\", dest_mun.munufsigla as \"%1UF\", "
                          "dest_pais.paiscodibge as \"%1cPais\", dest_pais.paisdes as "
                          "\"%1xPais\", ")
        .arg(p);
}

} // namespace

// The query gives one row for each attached invoice, with the CT-e's own columns repeated. Its
// inner joins demand status "FT", a client and an nfe row, so an invoice without the last is left
// out. A missing municipality, state or country only leaves nulls, and a missing insurer an empty
// name.
void TServicoCTe::PrepararConsulta()
{
    consulta_ = std::make_unique<TQuery>(&dbvux());
    // Item weights are rounded line by line before adding: three lines of 0.333 give 0.99, not
    // 1.00. The volume falls back from nfvol to nfnumvol and then to 1, so 0 and 3 give 3. proPred
    // is the item of largest quantity over all the CT-e's invoices, hence the same on each row.
    // The lateral sum yields one row even with no items, so the invoice stays, with null weights.
    consulta_->SQL().SetText(
        QStringLiteral(
            "select emp_uf.ufcodibge as \"Ide_cUF\", emp_uf.ufsigla as \"Ide_UFEnv\", "
            "emp_mun.muncod as \"Ide_cMunEnv\", emp_mun.mundes as \"Ide_xMunEnv\", c.ctecod as "
            "\"Ide_cCT\", c.ctecfopcod as \"Ide_CFOP\", c.ctemodelo as \"Ide_modelo\", "
            "c.cteserie as \"Ide_serie\", c.ctenum as \"Ide_nCT\", o.opnfdes as \"Ide_natOp\", "
            "emp_mun.muncod as \"Ide_cMunIni\", emp_mun.mundes as \"Ide_xMunIni\", "
            "emp_uf.ufsigla as \"Ide_UFIni\", dest_mun.muncod as \"Ide_cMunFim\", "
            "dest_mun.mundes as \"Ide_xMunFim\", dest_mun.munufsigla as \"Ide_UFFim\", "
            "c.ctedtemi as \"Ide_dhEmi\", e.emp_crt as \"emit_CRT\", ") +
        ColunasEmpresa(QStringLiteral("emit_")) + ColunasEmpresa(QStringLiteral("rem_")) +
        ColunasEmpresa(QStringLiteral("exp_")) + ColunasCliente(QStringLiteral("dest_")) +
        ColunasCliente(QStringLiteral("rec_")) +
        QStringLiteral(
            "coalesce(seg.pardes, '') as \"seg_xSeg\", c.cterespseguro as \"seg_respSeg\", "
            "c.ctevl as \"vPrest_vTPrest\", c.ctevl as \"vPrest_vRec\", c.ctevlmerc as "
            "\"vCarga\", nfe.nfechave as \"infNFe_chave\", c.ctecstcod as \"icms_CST\", "
            "c.ctebcicms as \"icms_vBC\", c.ctealiqicms as \"icms_pICMS\", c.ctevlicms as "
            "\"icms_vICMS\", c.ctepercredbcicms as \"icms_pRedBC\", round(nf.nfpesobruto::numeric, "
            "2) as "
            "nfpesobruto, round(nf.nfpesoliq::numeric, 2) as nfpesoliq, itens.uve_pesobruto, "
            "itens.uve_pesoliq, case when nf.nfvol > 0 then round(nf.nfvol::numeric) when "
            "nf.nfnumvol > 0 "
            "then round(nf.nfnumvol::numeric) else 1 end as nfvol, (select p.prodes from nf n2 "
            "join nfi "
            "i2 on i2.nfinfcod = n2.nfcod join pro p on p.procod = i2.nfiprocod where "
            "n2.nfctecod = c.ctecod and n2.nfempparcod = c.cteempparcod order by i2.nfiqtde desc "
            "limit 1) as \"proPred\" "
            "from cte c join opnf o on o.opnfcod = c.cteopnfcod "
            "join emp e on e.empparcod = c.cteempparcod and c.ctesta = 'FT' "
            "join par emp_par on emp_par.parcod = e.empparcod "
            "left join mun emp_mun on emp_mun.muncod = emp_par.parmuncod "
            "left join uf emp_uf on emp_uf.ufsigla = emp_mun.munufsigla "
            "left join pais emp_pais on emp_pais.paiscod = emp_par.parpaiscod "
            "join cli on cli.cliparcod = c.ctedestparcod "
            "join par dest_par on dest_par.parcod = cli.cliparcod "
            "left join mun dest_mun on dest_mun.muncod = cli.climuncodent "
            "left join pais dest_pais on dest_pais.paiscod = dest_par.parpaiscod "
            "join nf on nf.nfctecod = c.ctecod and nf.nfempparcod = c.cteempparcod "
            "join nfe on nfe.nfenfcod = nf.nfcod "
            "join lateral (select sum(round((u.uvepesobruto * i.nfiqtde)::numeric, 2)) as "
            "uve_pesobruto, "
            "sum(round((u.uvepesoliq * i.nfiqtde)::numeric, 2)) as uve_pesoliq from nfi i join uve "
            "u on "
            "u.uveprocod = i.nfiprocod and u.uvecod = i.nfiuvecod where i.nfinfcod = nf.nfcod) "
            "itens on true "
            "left join par seg on seg.parcod = c.ctesegparcod "
            "where c.ctecod = :0 and emp_par.parcod = :1 order by nf.nfcod"));
    // Fixed here for the life of the query; :0, the CT-e's code, is left to be bound for each
    // document.
    consulta_->ParamByName(QStringLiteral("1")).SetAsInteger(Sessao.CodigoEmpresa);
}
