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

drop policy if exists "Users upload into their own folder of assets" on storage.objects;
create policy "Users upload into their own folder of assets" on storage.objects
    for insert to authenticated
    with check (
        bucket_id = 'assets'
        and name ~* ('^' || auth.uid()::text ||
                     '/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/picture\.jpg$')
    );

drop policy if exists "Users read their own folder of assets" on storage.objects;
create policy "Users read their own folder of assets" on storage.objects
    for select to authenticated
    using (bucket_id = 'assets' and lower((storage.foldername(name))[1]) = lower(auth.uid()::text));

commit;
