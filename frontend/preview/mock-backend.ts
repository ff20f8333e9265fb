// Canned backend answers, to look at the page without the real backend.

import type { IncomingMessage, ServerResponse } from 'node:http'
import type { Connect, Plugin } from 'vite'
import { directoryListing, sizeHistory } from './mock-explorer'

const at = (secs: number) => ({ secs_since_epoch: secs, nanos_since_epoch: 0 })

const snapshots = [
  { drive_letter: 'R', date_time: '2025-01-05 15:07:00', date_sort_key: 202501051507, size: 48318382080 },
  { drive_letter: 'h', date_time: '2025-02-11 09:30:00', date_sort_key: 202502110930, size: 1610612736 },
  { drive_letter: 'R', date_time: '2025-03-20 21:45:00', date_sort_key: 202503202145, size: 51539607552 },
]

const disks = [
  { name: '/', desc: '/ (ext4) 212 GB free of 468 GB' },
  { name: '/home/', desc: '/home/ (xfs) 1.2 TB free of 1.8 TB' },
]

const scannedRoot = {
  meta: { size: 48318382080, num_files: 3, num_subdir: 12, created: at(0), modified: at(0) },
  name: 'srv',
  id: '1234567890123456789',
}

const comparedRoot = {
  ...scannedRoot,
  meta: {
    ...scannedRoot.meta,
    diff: { new_dir_flag: false, deleted_dir_flag: false, previous_size: 46170898432, prev_num_files: 4, prev_num_subdir: 11 },
  },
}

const eventStreams = new Set<ServerResponse>()

function sendEvent(name: string, payload: unknown) {
  for (const stream of eventStreams) stream.write(`event: ${name}\ndata: ${JSON.stringify(payload)}\n\n`)
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

async function answer(name: string, args: Record<string, unknown>): Promise<unknown> {
  switch (name) {
    case 'plugin:path|sep':
      return { ok: '/' }
    case 'plugin:event|listen':
      return { ok: 1 }
    case 'plugin:event|unlisten':
    case 'write_current_tree':
      return { ok: null }
    case 'plugin:dialog|open':
      return { ok: '/srv' }
    case 'retreive_disks':
      return { ok: disks }
    case 'get_local_snapshot_files':
      return { ok: snapshots }
    case 'get_snapshot_storage_path':
      return { ok: '/home/ann/.local/share/dev.ovelle.app/tempsnapshot' }
    case 'delete_snapshot_file':
      return {
        err: {
          user_error_string_desc: 'N/A',
          library_generated_error_desc: 'No such file or directory (os error 2)',
          err_code: 3,
        },
      }
    case 'disk_scan':
      for (let count = 10000; count <= 50000; count += 10000) {
        sendEvent('progress', count)
        await pause(300)
      }
      return { ok: args.snapshotFlag ? comparedRoot : scannedRoot }
    case 'query_new_dir_object':
      return { ok: directoryListing(args) }
    case 'get_path_historical_data':
      return { ok: sizeHistory(args) }
    default:
      return { rejected: `Command ${name} not found` }
  }
}

const handle: Connect.NextHandleFunction = (request: IncomingMessage, response: ServerResponse, next) => {
  const url = request.url ?? ''
  if (url === '/events') {
    response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
    eventStreams.add(response)
    request.on('close', () => eventStreams.delete(response))
    return
  }
  if (!url.startsWith('/ipc/') || request.method !== 'POST') return next()
  const name = decodeURIComponent(url.slice('/ipc/'.length))
  let body = ''
  request.on('data', (chunk) => (body += chunk))
  request.on('end', () =>
    answer(name, body ? JSON.parse(body) : {}).then((outcome) => {
      response.writeHead(200, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify(outcome))
    }),
  )
}

export function mockBackend(): Plugin {
  return {
    name: 'ovelle-mock-backend',
    configureServer: (server) => void server.middlewares.use(handle),
    configurePreviewServer: (server) => void server.middlewares.use(handle),
  }
}
