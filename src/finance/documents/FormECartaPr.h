#pragma once

#include "platform/ui/Form.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TImpressaoMatricial;
class TPanel;
class TQuery;
class TRadioGroup;
class TToolBar;
class TToolButton;

// "Impressão de Cartas de Prorrogações de Vencimentos": the letters that tell a supplier that
// the payment dates of an incoming invoice whose goods arrived late (extension days above 0) are
// extended, one per invoice of the period (optionally of a range of numbers), each listing the
// original and the extended due date of every replaced instalment. Printed in text mode on a
// dot-matrix printer (or into "CartaProrrogacao.txt" on the Desktop); nothing is stored.
class TFormECartaPr : public TForm
{
    Q_OBJECT
public:
    explicit TFormECartaPr(QWidget *parent = nullptr);
    ~TFormECartaPr() override;

    TToolBar *ToolBar1;
    TToolButton *TBImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TDateTimePicker *Dinicio, *Dfim;
    TRadioGroup *RGImpr;
    TEdit *Edit1;
    TQuery *QueryProrr;
    TDataSource *DSProrr;
    TDBGrid *DBGrid1;

    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void TBImprimirClick(QObject *sender);
    void DinicioCloseUp(QObject *sender);
    void Edit1KeyPress(QObject *sender, QChar &key);
    void RGImprClick(QObject *sender);

    // Checks the filters and selects; a failed check closes the list.
    void Seleciona();
    bool ValidaFiltroCarta();
    void SelecionaNotasCarta();

    // Every listed invoice's letter onto the writer: the set-up (printer only), then each letter
    // followed by a form feed.
    void ImprimeCartas(TImpressaoMatricial &saida);
    void ImprimeCarta(TImpressaoMatricial &saida, int fornecedor, int numero, const QString &serie);
    void ImprimeCabecalhoCarta(TImpressaoMatricial &saida, int fornecedor);
    void ImprimeParcelasCarta(TImpressaoMatricial &saida, int fornecedor, int numero,
                              const QString &serie);
    void ImprimeRodapeCarta(TImpressaoMatricial &saida);
    // One line of a letter: on a page that already holds 62 lines, a form feed first.
    static void EscreveLinhaCarta(TImpressaoMatricial &saida, const QString &linha = QString());

    // The server's moment of the last selection (the date printed on every letter).
    QDateTime DataImpressao() const { return dataImpressao_; }

private:
    void MontaTela();

    QStringList faixas_;
    QDateTime dataImpressao_;
    int escolhaAnterior_ = 0;
};

extern QPointer<TFormECartaPr> FormECartaPr;

// The printer set-up of the letters: draft, 12 cpi, condensed off, 1/6-inch lines
// (1B 78 00 1B 4D 1B 12 1B 32).
QByteArray ControleCartasProrrogacao();
