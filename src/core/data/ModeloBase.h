#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TDataSource;

// The model of one registration table edited through a simple registration screen: the
// table's names and SQL texts, and the hooks the screen calls at the moments of its dataset's
// life. A concrete model is named "Modelo" + a name and overrides Configurar and the hooks it
// needs. Create one with ModeloBase::Criar<ModeloX>(fonte), which runs Configurar.
class ModeloBase
{
public:
    template <class T, class... Args>
    static std::unique_ptr<T> Criar(TDataSource *fonte, Args &&...args)
    {
        std::unique_ptr<T> modelo(new T(fonte, std::forward<Args>(args)...));
        modelo->Inicializa();
        return modelo;
    }

    virtual ~ModeloBase();
    ModeloBase(const ModeloBase &) = delete;
    ModeloBase &operator=(const ModeloBase &) = delete;

    // Hooks, in slot order; all but ValidarObrigatorios do nothing here.
    virtual void NovoRegistro(TDataSet &dataSet); // defaults of a new row
    virtual void AposGravar(TDataSet &dataSet);   // after the row was posted and applied
    virtual void AntesExcluir(TDataSet &dataSet); // may raise or abort
    virtual void AntesGravar(TDataSet &dataSet);  // may raise, abort or add messages
    virtual void Configurar();                    // sets the names and SQL texts
    // Starts a new message list; adds "É obrigatório o preenchimento do campo " + the display
    // label in double quotes for every required field without a value; true when none.
    virtual bool ValidarObrigatorios();

    // While inserting with a key of 0 (or none), the key takes the sequence's next value.
    void GeraChave();
    // ValidarObrigatorios (false: the messages stay), GeraChave, post; true.
    bool Gravar();
    // Hands over the messages collected and starts an empty list.
    QStringList ExtraiMensagens();
    const QStringList &Mensagens() const { return mensagens_; }
    void AdicionaMensagem(const QString &mensagem) { mensagens_ << mensagem; }

    TDataSource *DataSource() const { return fonte_; }
    TDataSet *DataSet() const { return dataSet_; }

    QString NomeTabela() const { return nomeTabela_; }
    void SetNomeTabela(const QString &v) { nomeTabela_ = v; }
    Variant NomesChave() const { return nomesChave_; } // one name or an array of names
    void SetNomesChave(const Variant &v) { nomesChave_ = v; }
    QString NomeSequencia() const { return nomeSequencia_; }
    void SetNomeSequencia(const QString &v) { nomeSequencia_ = v; }
    QString CampoChave() const { return campoChave_; }
    void SetCampoChave(const QString &v) { campoChave_ = v; }
    QString CampoDescricao() const { return campoDescricao_; }
    void SetCampoDescricao(const QString &v) { campoDescricao_ = v; }
    QString DescricaoRegistro() const { return descricaoRegistro_; } // "a Seção"
    void SetDescricaoRegistro(const QString &v) { descricaoRegistro_ = v; }
    QString SQLListagem() const { return sqlListagem_; }
    void SetSQLListagem(const QString &v) { sqlListagem_ = v; }
    QString SQLPesquisa() const { return sqlPesquisa_; } // ":0" is a LIKE pattern
    void SetSQLPesquisa(const QString &v) { sqlPesquisa_ = v; }

    // The class name as declared ("ModeloGrupoPrinc").
    virtual QString ClassName() const;

protected:
    explicit ModeloBase(TDataSource *fonte);

private:
    void Inicializa();

    TDataSource *fonte_;
    TDataSet *dataSet_;
    QStringList mensagens_;
    QString nomeTabela_;
    Variant nomesChave_;
    QString nomeSequencia_;
    QString campoChave_;
    QString campoDescricao_;
    QString descricaoRegistro_;
    QString sqlListagem_;
    QString sqlPesquisa_;
};

// "select nextval(...)" of a sequence, bound; the new key of a row.
Variant ProximoValorSequencia(const QString &sequencia);

// Required-field messages of a dataset's current row ('' text kinds, NULL others).
QStringList MensagensCamposObrigatorios(TDataSet &dataSet);
