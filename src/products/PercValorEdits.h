#pragma once

#include <QObject>

#include <functional>

class TCustomEdit;

// A percentage and a value typed side by side on a pricing screen: leaving one of them after a
// change recomputes the other from the base edit (value = base × % / 100, % = value / base ×
// 100) and then runs the screen's recalculation. Leaving without a change does nothing. The
// object takes over OnChange, OnEnter and OnExit of both edits (handlers bound before are
// replaced) and belongs to the percent edit.
class TPercValorEdits : public QObject
{
    Q_OBJECT
public:
    TPercValorEdits(TCustomEdit *editPerc, TCustomEdit *editValor, TCustomEdit *editBase,
                    std::function<void()> recalcula);

    bool Alterado = false;
    TCustomEdit *EditPerc;
    TCustomEdit *EditValor;
    TCustomEdit *EditBase;

    void MarcaAlterado(QObject *sender);
    void Entrada(QObject *sender);
    void SaidaPerc(QObject *sender);
    void SaidaValor(QObject *sender);

    // When `alterado`: value edit := base × % / 100 as "#,##0.0000"; returns `alterado`.
    static bool CalculaValorPorPerc(bool alterado, TCustomEdit *editPerc, TCustomEdit *editValor,
                                    double base);
    // When `alterado`: percent edit := value / base × 100 as "#,##0.00" ("0,00" for a base not
    // above 0); returns `alterado`.
    static bool CalculaPercPorValor(bool alterado, TCustomEdit *editPerc, TCustomEdit *editValor,
                                    double base);

private:
    std::function<void()> recalcula_;
};

// The purchase-order item's pair: one percentage, the unit value on the unit base and the
// total value on the total base. Leaving any of the three after a change completes the other
// two, then the screen recalculates.
class TPercValorEditsTotal : public QObject
{
    Q_OBJECT
public:
    TPercValorEditsTotal(TCustomEdit *editPerc, TCustomEdit *editValor, TCustomEdit *editValorTotal,
                         TCustomEdit *editBase, TCustomEdit *editBaseTotal,
                         std::function<void()> recalcula);

    bool Alterado = false;
    TCustomEdit *EditPerc;
    TCustomEdit *EditValor;
    TCustomEdit *EditValorTotal;
    TCustomEdit *EditBase;
    TCustomEdit *EditBaseTotal;

    void MarcaAlterado(QObject *sender);
    void Entrada(QObject *sender);
    void SaidaPerc(QObject *sender);
    void SaidaValor(QObject *sender);
    void SaidaValorTotal(QObject *sender);
    // The percentage applied to both bases without leaving an edit (after the base changed):
    // the two values follow, the percentage stays; the screen's recalculation is not run.
    void AplicaPercentual();

private:
    std::function<void()> recalcula_;
};
