#include "transport/cte/ServicoCTe.h"

#include "transport/cte/DMCTe.h"
#include "transport/cte/DMFisCTe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/cte/component/FisCTe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

using namespace fiscte;

TServicoCTe::TServicoCTe()
    : dmFisCTe_(std::make_unique<TDMFisCTe>())
    , dmConfCTe_(std::make_unique<TDMConfCTe>())
    , dmCTe_(std::make_unique<TDMCTe>())
{
}

TServicoCTe::~TServicoCTe() = default;

void TServicoCTe::AdicionarCTe(int ctecod)
{
    lista_ << QString::number(ctecod);
}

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
    conf.Arquivos().SetPathSalvar(pastaXml);
    conf.Arquivos().PathCTe = pastaXml;
    // Empty: the folder "Schemas" beside the program.
    conf.Arquivos().SetPathSchemas(QString());
    conf.Arquivos().Salvar = true;
    conf.Certificados().SetNumeroSerie(
        q.FieldByName(QStringLiteral("confcte_cert_num_serie")).AsString());
    conf.WebServices().SetUF(q.FieldByName(QStringLiteral("confcte_nfe_uf")).AsString());
    conf.WebServices().SetAmbiente(ambiente);
}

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
        dmCTe_->Abrir(ctecod);
        TQuery &xml = *dmCTe_->QCTeXML;
        bool gravada = false;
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
            xml.Cancel();
        }
        TControleTransacao::Confirmar(this);
        xml.CommitUpdates();
        return gravada;
    } catch (...) {
        TControleTransacao::Cancelar(this);
        dmCTe_->QCTeXML->CancelUpdates();
        throw;
    }
}
