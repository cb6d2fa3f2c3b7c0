#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Exception;
class QGridLayout;
class TDBEdit;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TQuery;

// The base both price-policy screens stand on (the quantity discount, TFormDescQtde, and the
// promotion, TFormPromocao): a header with a description (DBEdit1), a validity (DTPini to
// DTPfim) and an "A"/"I" status, whose lines are typed in a panel (Enter in the panel's last
// edit confirms one) and kept in the screen's cache until the header is saved with them in one
// transaction; the toolbar's status toggle and copy button; the save, the deletion of a header
// no order uses and the copy of a saved header with its lines. The header's columns share one
// prefix: <prefix>cod, <prefix>dtini, <prefix>dtfim, <prefix>sta. A screen keeps its fields,
// its lines, its checks of use and its own commands.
class TFormPoliticaPreco : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    ~TFormPoliticaPreco() override;

    TToolButton *tbAtivarDesativar = nullptr;
    TDBEdit *DBEdit1 = nullptr;
    TDateTimePicker *DTPini = nullptr;
    TDateTimePicker *DTPfim = nullptr;

    // The header (in insertion or alteration) posted with its validity, then saved with its
    // lines by AplicaPolitica; a refused save leaves it in edit.
    void tbGravarClick(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key) override;

protected:
    explicit TFormPoliticaPreco(QWidget *parent = nullptr);

    // The header's and the lines' queries, the header's table and its columns' prefix: once,
    // when the data module exists.
    void DefinePolitica(TQuery *cabecalho, TQuery *linhas, const QString &tabela,
                        const QString &prefixo);
    // MontaCadastro, then the status toggle (`textoAtivar`) and the copy button (given back)
    // on the toolbar; "Novo", "Alterar", "Gravar", "Excluir" and the toggle call the handlers.
    TToolButton *MontaPolitica(const TConfiguracaoCadastro &c, const QString &textoAtivar,
                               const QString &nomeCopia, const QString &textoCopia);
    // The "Descrição" row (DBEdit1 on `campo`) and the "Vigência" row (DTPini "até" DTPfim,
    // then `aoLado` when given) of the header's grid.
    void CriaDescricao(QGridLayout *grade, int &linha, TDataSource *fonte, const QString &campo);
    void CriaVigencia(QGridLayout *grade, int &linha, QWidget *aoLado = nullptr);
    // Enter in `edit` confirms the panel's line (`confirma`, while editing) instead of moving on.
    void ConfirmaComEnter(TEdit *edit, std::function<void()> confirma);

    virtual void tbNovoClick(QObject *sender) = 0;
    virtual void tbAlterarClick(QObject *sender) = 0;
    virtual void tbExcluirClick(QObject *sender) = 0;
    virtual void tbAtivarDesativarClick(QObject *sender) = 0;
    // Checks made before the header is posted; refuses by throwing.
    virtual void ValidaAntesDeGravar() {}
    // Saves the posted header and its lines (`alteracao`: a saved header altered); false
    // when refused (the failure shown).
    virtual bool AplicaPolitica(bool alteracao) = 0;

    // An integer column of `d` (0 when missing or null).
    static int InteiroCampo(const TDataSet &d, const char *campo);
    // The current header's code (0 for none).
    int CodigoPolitica() const;
    // Whether a saved header is shown, in consultation (`consulta`): what copy and toggle need.
    bool PoliticaSalva(bool consulta) const;
    // A new header, valid from and to the server's now.
    void NovaPolitica();
    // The record shown: the validity of a saved header and the toggle's caption by the status;
    // gives the header's code.
    int MostraPolitica(TDataSet &d);
    // The header reopened on `codigo` (0: none) and shown again.
    void ReabrePolitica(int codigo);
    // Runs `grava` (which applies the header and the lines, or refuses by throwing) in one
    // transaction; a failure is shown, worded by `falha` when given (it may also undo what the
    // screen started), and gives false; on success both caches are committed.
    bool GravaNaTransacao(const std::function<void()> &grava,
                          const std::function<QString(const Exception &)> &falha = {});
    // Asks, then deletes the saved header in a transaction where `recusaEmUso` (given its code)
    // refuses by throwing; the question names `objeto` and the column `campoMostrado`.
    void ExcluiPolitica(const QString &objeto, const QString &campoMostrado,
                        const std::function<void(int)> &recusaEmUso);
    // The columns `campos` of the lines `sql` reads for the saved header `codigo`: read before a
    // copy takes the cursor.
    QList<QList<Variant>> LinhasSalvas(const QString &sql, int codigo, const QStringList &campos);
    // The lines reopened empty, then `valores` (of `campos`) appended as lines of a new header
    // (`campoLigacao` 0).
    void RepoeLinhas(const QString &campoLigacao, const QStringList &campos,
                     const QList<QList<Variant>> &valores);
    // A line already in the list with `valores` in `campos` asks what to do with it: "Alterar"
    // brings it into the panel (`alterar`); "Excluir" deletes it; but for "Alterar" the panel is
    // cleared (`limpar`). Nothing happens when there is no such line.
    void PerguntaLinhaExistente(const QString &campos, const Variant &valores,
                                const std::function<void()> &alterar,
                                const std::function<void()> &limpar);
    // The line with `valores` in `campos` in edit, or a new line appended.
    void EditaOuAcrescentaLinha(const QString &campos, const Variant &valores);

    QString Coluna(const char *sufixo) const;

    TQuery *cabecalho_ = nullptr;
    TQuery *linhas_ = nullptr;
    QString tabela_;
    QString prefixo_;

private:
    TEdit *editConfirma_ = nullptr;
    std::function<void()> confirma_;
};
