#pragma once

#include "sales/FormBuscaPedido.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TBitBtn;
class TCriadorLookup;

// "Busca - [v23.09.26.01]": finds a telesales or sales-force order of the desk order screen. At
// most 200 orders by the filters (every value bound), newest first; typing in the grid searches
// the current column (remembered while the program runs), and a click on a column's title makes
// it the search column; a choice (double click or Enter) gives the order and its company and
// ends with OK. Rows are coloured by status. The client, seller, loading, company and locality
// filters are code edits with their descriptions and listings. Writes nothing.
class TFormPVBusca : public TFormBuscaPedido
{
    Q_OBJECT
public:
    explicit TFormPVBusca(QWidget *parent = nullptr);
    ~TFormPVBusca() override;

    // Shows the dialog modally; true with the chosen order.
    static bool Escolhe(int &pvcod, int &empresa, const QString &canal = QString());

    void Selecionar();
    void Escolher() override;
    int PedidoEscolhido() const { return pedido_; }
    int EmpresaEscolhida() const { return empresa_; }

    QString Canal; // the order screen's channel ("BL" shows "Caixa" for cbMT)

    TCheckBox *CheckQData;
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    TCheckBox *cbAP;
    TCheckBox *cbAB;
    TCheckBox *cbAA;
    TCheckBox *cbMP;
    TCheckBox *cbMT;
    TCheckBox *cbFT;
    TCheckBox *cbBloq;
    TCheckBox *chkObservacao;
    TEdit *EditDev;
    TEdit *EditDevDes;
    TEdit *EditDevFan;
    TBitBtn *bbDev;
    TEdit *EditRca;
    TEdit *EditRcaDes;
    TBitBtn *bbRca;
    TEdit *EditCarCod;
    TEdit *EditCarDes;
    TBitBtn *bbCar;
    TEdit *EditEmpCod;
    TEdit *EditEmpDes;
    TBitBtn *bbEmp;
    TEdit *EditNota;
    TEdit *EditLoccod;
    TEdit *EditLocDes;
    TBitBtn *bbLoc;
    TComboBox *cbCanalVenda;
    TCheckBox *CBG;
    TCheckBox *CBGC;
    TCheckBox *CBC;

    // The search column remembered between openings.
    static int ColunaBusca;

    // The font colour of the current row, by its status text.
    TColor CorLinha() const override;
    // The statements of the code edits' lookups.
    void MontarSQLLookup(QObject *sender, int tipo, QString &sql) const;

protected:
    int NumeroColunas() const override;
    QString TituloColuna(int coluna) const override;
    bool ColunaTexto(int coluna) const override;
    void AbrePorColuna(int coluna, const QString &padrao) override;
    // Letters, digits and a few signs of plain ASCII; the blanks of the typed text match
    // anything.
    bool AceitaLetra(QChar key) const override;
    QString PadraoDigitado(const QString &digitado) const override;

private:
    QString ExpressaoColuna(int coluna) const;
    void Abre(const QString &padrao);

    // Wires a code edit: its lookup, and the selection again when its code changed.
    void LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao);

    int pedido_ = 0;
    int empresa_ = 0;
};
