-- The parts of a Supabase database that schema.sql relies on, reduced to what the policies touch:
-- the roles, auth.uid() (read from the request's JWT claim setting, as on the real service),
-- auth.users, and the storage tables with storage.foldername().
create role anon nologin;
create role authenticated nologin;

create schema auth;
create table auth.users (id uuid primary key, email text);
create function auth.uid() returns uuid
    language sql stable
    as $$ select nullif(current_setting('request.jwt.claim.sub', true), '')::uuid $$;

create schema storage;
create table storage.buckets (
    id text primary key,
    name text not null unique,
    public boolean not null default false,
    file_size_limit bigint,
    allowed_mime_types text[]
);
create table storage.objects (
    id uuid primary key default gen_random_uuid(),
    bucket_id text not null references storage.buckets (id),
    name text not null,
    owner uuid default auth.uid(),
    created_at timestamptz not null default now(),
    unique (bucket_id, name)
);
-- The hosted storage service keeps row-level security on both of its tables.
alter table storage.buckets enable row level security;
alter table storage.objects enable row level security;
create function storage.foldername(name text) returns text[]
    language plpgsql immutable
    as $$
declare
    parts text[];
begin
    parts := string_to_array(name, '/');
    return parts[1:array_length(parts, 1) - 1];
end
$$;

grant usage on schema public, auth, storage to anon, authenticated;
grant execute on function auth.uid(), storage.foldername(text) to anon, authenticated;
-- What the hosted storage service grants on its own tables: every privilege to both request roles
-- (truncate included, which row-level security does not cover).
grant all on storage.buckets, storage.objects to anon, authenticated;

-- What a hosted project grants by default: every new table in public to both request roles,
-- with all privileges (row-level security then decides which rows, but not truncate).
alter default privileges for role postgres in schema public grant all on tables to anon, authenticated;
