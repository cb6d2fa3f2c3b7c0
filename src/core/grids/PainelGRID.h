#pragma once

#include "core/listings/CriadorLookup.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Control.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDBGrid;
class TField;

// Running totals of a grid's rows. An entry names a numeric field of a dataset (kept by
// name, so a query that is reopened keeps its totals) and either sums that field over the
// counted rows (kind 0) or counts the rows (kind 1).
class TCampoTotal
{
public:
    TCampoTotal(TDataSet *dataSet, const QString &campo, int tipo)
        : dataSet_(dataSet), campo_(campo), tipo_(tipo)
    {
    }

    TDataSet *DataSet() const { return dataSet_; }
    QString Campo() const { return campo_; }
    int Tipo() const { return tipo_; }
    double Valor() const { return valor_; }
    void SetValor(double valor) { valor_ = valor; }
    bool EhCampo(const TField &campo) const;

private:
    TDataSet *dataSet_;
    QString campo_;
    int tipo_;
    double valor_ = 0;
};

// The totals of a grid: at most one entry per field.
class TGerenciadorTotais
{
public:
    // The entry of that field when there is one (its kind stays); otherwise a new one.
    TCampoTotal &Adicionar(TField &campo, int tipo);
    // Every entry takes the current row in (kind 0 its field's value, kind 1 one row) or out.
    void SomaRegistro();
    void SubtraiRegistro();
    void Zera();

    const std::vector<std::unique_ptr<TCampoTotal>> &Campos() const { return campos_; }

private:
    void Acumula(int sinal);
    std::vector<std::unique_ptr<TCampoTotal>> campos_;
};

// What the totals-changed event receives: a read-only view of the totals.
class TCatalogoCampo
{
public:
    explicit TCatalogoCampo(const TGerenciadorTotais &totais) : totais_(&totais) {}
    // The total of that field; 0 when it has none.
    double Total(const TField &campo) const;
    double Total(const QString &campo) const;

private:
    const TGerenciadorTotais *totais_;
};

using TTotaisAlteradosEvent = std::function<void(const TCatalogoCampo &catalogo)>;

// One editor of an item panel: its control (an edit, a masked edit or a combo box), the field
// it writes, its kind (0 key, 2 confirming: Enter in it confirms, any other value a plain
// editor) and whether it keeps its text after a confirmation.
struct TPainelCampo
{
    QPointer<QWidget> Controle;
    QString Campo;
    bool Manter = false;
    int Tipo = 1;
};

// An item panel over a data grid: edit controls above the grid write one row of the grid's
// dataset. The key editors' texts find the row (exact match on their fields, joined with ";");
// Confirmar writes every editor into the found row or a new one and posts it, while the totals
// follow; typing a key that is already in the grid asks whether to alter, delete or leave it.
//
// Takes over only the events the screen left free: the grid's double click (the current row's
// key goes to the key editors), the first key editor's exit (or, with a lookup, its code
// edit's exit) and the confirming editor's key press (Enter confirms). Belongs to the grid.
class TPainelGRID : public QObject
{
    Q_OBJECT
public:
    explicit TPainelGRID(TDBGrid *grid);
    ~TPainelGRID() override;
    static TPainelGRID *Create(TDBGrid *grid) { return new TPainelGRID(grid); }

    void AdicionarCampo(TField &campo, QWidget *controle, bool manter, int tipo);
    void DefinirLookup(TCriadorLookup *lookup);
    void AdicionarTotal(TField &campo, int tipo);

    // Writes the editors into the row of their key (or a new row) and posts it. Never lets an
    // error escape: a refused row is cancelled (the totals keep the row as it was), the
    // editor of the offending field takes the focus and the message is shown.
    void Confirmar();
    // The typed key is already in the grid: "Registro já existente. O que deseja fazer?";
    // Alterar loads the row into the editors, Excluir deletes it, Cancelar empties the
    // editors. A deletion that fails leaves the totals as they were and is passed on.
    void TratarItemExistente();
    // The grid's double click: the current row's key into the key editors, then on to the
    // next control (leaving the key editor asks about the existing row).
    void GridDblClick(QObject *sender);

    TDBGrid *Grid() const { return grid_; }
    TDataSource *DataSource() const { return dataSource_; }
    TDataSet *DataSet() const;
    TGerenciadorTotais &Totais() { return totais_; }
    const QList<TPainelCampo> &Campos() const { return campos_; }
    TCriadorLookup *Lookup() const { return lookup_; }
    int QuantidadeChaves() const { return chaves_; }

    TTotaisAlteradosEvent OnTotaisAlterados;
    // Runs after the key editors were checked and before the row is located; it may raise to
    // stop the confirmation.
    std::function<void()> AntesConfirmar;

private:
    void NotificaTotais();
    // Empties the editors without the keep flag and focuses the first key editor.
    void LimpaEditores();
    QString CamposChave() const;
    Variant ValoresChave() const;
    bool LocalizaChave();
    void EscreveCampo(const TPainelCampo &editor);
    void CarregaEditor(const TPainelCampo &editor);
    void ControleChaveExit(QObject *sender);
    void LookupExit(QObject *sender);
    void ConfirmadorKeyPress(QObject *sender, QChar &key);
    TPainelCampo *PrimeiraChave();

    QPointer<TDBGrid> grid_;
    TDataSource *dataSource_;
    QList<TPainelCampo> campos_;
    int confirmador_ = -1;
    QPointer<TCriadorLookup> lookup_;
    int chaves_ = 0;
    TGerenciadorTotais totais_;

    // The handlers the panel found on the controls it took over.
    TKeyPressEvent keyPressAnterior_;
    TNotifyEvent exitLookupAnterior_;
};
