-- Schemas every later file relies on: "sd" holds the reporting views.
CREATE SCHEMA IF NOT EXISTS sd;
