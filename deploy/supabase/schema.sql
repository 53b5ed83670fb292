-- Brivane's hosted-backend schema: the answer history and the bucket of captured pictures.
-- Run it as the database owner (Supabase SQL editor or psql); it can be run again safely.
--
-- The program writes user_id as the upper-case UUID text of the signed-in user, while auth.uid()
-- is a uuid whose text form is lower-case: every policy compares the two without regard to case.

begin;

create table if not exists public.user_entries (
    id uuid primary key default gen_random_uuid(),
    created_at timestamptz not null default now(),
    user_id text not null check (user_id ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'),
    prompt_type text not null check (prompt_type in ('translate', 'rewrite', 'explain', 'answer')),
    result text not null
);

-- The longest answer the program keeps is 4 Mi characters (it cuts the stream there): nothing
-- longer is history. Added apart from the table so that a schema loaded before gets it too; rows
-- stored before are not checked again.
alter table public.user_entries drop constraint if exists user_entries_result_length;
alter table public.user_entries add constraint user_entries_result_length
    check (char_length(result) <= 4194304) not valid;

-- The history is ordered by created_at, which the program sends from the user's clock: a time
-- further ahead than a clock may be off (five minutes) would pin a row to the top of the history
-- for good, so it becomes the server's time. A time just ahead, or none, is kept or defaulted.
create or replace function public.user_entries_server_time() returns trigger
    language plpgsql
    set search_path = ''
    as $$
begin
    if new.created_at is null or new.created_at > now() + interval '5 minutes' then
        new.created_at := now();
    end if;
    return new;
end
$$;
revoke all on function public.user_entries_server_time() from public, anon, authenticated;
drop trigger if exists user_entries_server_time on public.user_entries;
create trigger user_entries_server_time before insert on public.user_entries
    for each row execute function public.user_entries_server_time();

-- The web application lists a user's history newest first.
create index if not exists user_entries_owner_created_idx on public.user_entries (lower(user_id), created_at desc);

alter table public.user_entries enable row level security;

-- Inserting asks for the new row's id back (return=representation), which reads the row:
-- both an insert and a select policy are needed.
drop policy if exists "Users add their own entries" on public.user_entries;
create policy "Users add their own entries" on public.user_entries
    for insert to authenticated
    with check (lower(user_id) = lower(auth.uid()::text));

drop policy if exists "Users read their own entries" on public.user_entries;
create policy "Users read their own entries" on public.user_entries
    for select to authenticated
    using (lower(user_id) = lower(auth.uid()::text));

-- A hosted project grants every privilege on new tables to anon and authenticated by default.
-- The program only inserts and reads back: nothing else is granted (truncate would even pass
-- row-level security by; update and delete have no policy and are refused outright).
revoke all on public.user_entries from anon, authenticated;
grant select, insert on public.user_entries to authenticated;

-- Pictures: assets/<user id>/<entry id>/picture.jpg, private to their owner; JPEG only, at most
-- 10 MiB (a whole 4K screen at the program's quality is far less).
insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('assets', 'assets', false, 10485760, array['image/jpeg'])
on conflict (id) do update
    set public = false, file_size_limit = excluded.file_size_limit, allowed_mime_types = excluded.allowed_mime_types;

-- A picture belongs to an entry of the history: only <own id>/<id of an own entry>/picture.jpg,
-- so nobody stores pictures under made-up entries (the bucket has no other quota). Object names are
-- compared byte for byte, so the name is taken in exactly one spelling, the one the program sends:
-- the user id in upper case (as in the rows), the entry id as the database writes it (lower case)
-- and "picture.jpg"; any other spelling would be a second picture of the same entry.
drop policy if exists "Users upload into their own folder of assets" on storage.objects;
create policy "Users upload into their own folder of assets" on storage.objects
    for insert to authenticated
    with check (
        bucket_id = 'assets'
        and name ~ ('^' || upper(auth.uid()::text) ||
                    '/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/picture\.jpg$')
        and exists (
            select 1 from public.user_entries entry
            where entry.id::text = split_part(name, '/', 2)
              and lower(entry.user_id) = lower(auth.uid()::text))
    );

drop policy if exists "Users read their own folder of assets" on storage.objects;
create policy "Users read their own folder of assets" on storage.objects
    for select to authenticated
    using (bucket_id = 'assets' and lower((storage.foldername(name))[1]) = lower(auth.uid()::text));

-- The storage service grants every privilege on its tables to both request roles, and only it
-- (their owner) could take truncate back, which row-level security does not cover: a trigger
-- refuses it to them instead.
create or replace function public.refuse_request_truncate() returns trigger
    language plpgsql
    set search_path = ''
    as $$
begin
    if current_user in ('anon', 'authenticated') then
        raise exception 'permission denied to truncate %.%', tg_table_schema, tg_table_name
            using errcode = 'insufficient_privilege';
    end if;
    return null;
end
$$;
revoke all on function public.refuse_request_truncate() from public, anon, authenticated;
drop trigger if exists refuse_request_truncate on storage.objects;
create trigger refuse_request_truncate before truncate on storage.objects
    for each statement execute function public.refuse_request_truncate();
drop trigger if exists refuse_request_truncate on storage.buckets;
create trigger refuse_request_truncate before truncate on storage.buckets
    for each statement execute function public.refuse_request_truncate();

commit;
