-- The promotion that applies to each product for a sales channel, payment plan, client,
-- representative and company; callers give the column list
-- (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric,
--  popdescricao varchar(254), pop_tipo integer). Reads the promotion tables of the products
-- subsystem; until they exist the function refuses to answer.
CREATE OR REPLACE FUNCTION f_retorna_left_join_promocao(p_canal text, p_plano integer, p_cliente integer,
                                                        p_rca integer, p_empresa integer)
RETURNS SETOF record
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_retorna_left_join_promocao' USING ERRCODE = 'feature_not_supported';
END;
$$;
