/*
 * Carries a registration row from the user's edit to the post: required fields are checked, a
 * missing key is drawn from a sequence, then the dataset posts. Inicializa runs after
 * construction, because a virtual call made from the constructor would not reach the concrete
 * model's Configurar. The dataset is taken from the source once and kept, so a source given
 * another dataset later leaves the model on the first one.
 */
#include "core/data/ModeloBase.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NomeClasse.h"

#include <typeinfo>

Variant ProximoValorSequencia(const QString &sequencia)
{
    return RetornaValorSQL(QStringLiteral("select nextval(cast(:0 as regclass))"), sequencia);
}

QStringList MensagensCamposObrigatorios(TDataSet &dataSet)
{
    QStringList mensagens;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &campo = dataSet.Fields(i);
        if (!campo.Required())
            continue;
        const bool texto = campo.DataType() == ftString || campo.DataType() == ftFixedChar ||
                           campo.DataType() == ftMemo || campo.DataType() == ftBlob;
        if (texto ? campo.AsString().isEmpty() : campo.IsNull())
            mensagens << QStringLiteral("É obrigatório o preenchimento do campo \"") +
                             campo.DisplayLabel() + QStringLiteral("\"");
    }
    return mensagens;
}

ModeloBase::ModeloBase(TDataSource *fonte)
    : fonte_(fonte), dataSet_(fonte ? fonte->DataSet() : nullptr)
{
    if (!dataSet_)
        throw Exception(QStringLiteral("O modelo precisa de uma fonte de dados com tabela."));
}

ModeloBase::~ModeloBase() = default;

void ModeloBase::Inicializa()
{
    Configurar();
    // A name set by Configurar wins; otherwise it is what follows "Modelo" in the class name:
    // ModeloGrupoPrinc gives GrupoPrinc, and a name without that word is used whole.
    if (nomeTabela_.isEmpty()) {
        const QString classe = ClassName();
        const int pos = classe.indexOf(QStringLiteral("Modelo"));
        nomeTabela_ = pos < 0 ? classe : classe.mid(pos + 6);
    }
}

QString ModeloBase::ClassName() const
{
    return NomeClasse(typeid(*this));
}

void ModeloBase::NovoRegistro(TDataSet &) {}
void ModeloBase::AposGravar(TDataSet &) {}
void ModeloBase::AntesExcluir(TDataSet &) {}
void ModeloBase::AntesGravar(TDataSet &) {}
void ModeloBase::Configurar() {}

bool ModeloBase::ValidarObrigatorios()
{
    mensagens_ = MensagensCamposObrigatorios(*dataSet_);
    return mensagens_.isEmpty();
}

void ModeloBase::GeraChave()
{
    if (dataSet_->State() != dsInsert || campoChave_.isEmpty())
        return;
    TField &chave = dataSet_->FieldByName(campoChave_);
    // A key that is already filled is kept, so no sequence value is spent on it.
    if (chave.AsFloat() == 0)
        chave.SetValue(ProximoValorSequencia(nomeSequencia_));
}

bool ModeloBase::Gravar()
{
    // Checked before GeraChave, so a refused row does not consume a sequence number.
    if (!ValidarObrigatorios())
        return false;
    GeraChave();
    if (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)
        dataSet_->Post();
    return true;
}

QStringList ModeloBase::ExtraiMensagens()
{
    QStringList entregues;
    entregues.swap(mensagens_);
    return entregues;
}
